/*
 * Tests for the tools' command-line parsing: words and options are split by parse_command_line,
 * bad command lines must throw UsageError, parse_count is checked at the edges of a 64-bit
 * unsigned value, and one_line folds multi-line error messages.
 */
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include "tools/commands.h"

namespace tools {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineParsing, SeparatesWordsFromOptions) {
    struct Case {
        Args args;
        Args positional;
        std::map<std::string, std::string, std::less<>> options;
        bool help;
    };
    // Options may come as "--name value" or "--name=value" anywhere on the line. "--" ends the
    // options, so the words after it are positional, and a lone "-" is positional too. Both
    // "--help" and "-h" set help.
    const Case cases[] = {
        {{"t.dbf"}, {"t.dbf"}, {}, false},
        {{"t.dbf", "--count", "5"}, {"t.dbf"}, {{"count", "5"}}, false},
        {{"--count=5", "t.dbf", "--seed", "9"}, {"t.dbf"}, {{"count", "5"}, {"seed", "9"}}, false},
        {{"--help"}, {}, {}, true},
        {{"t.dbf", "-h"}, {"t.dbf"}, {}, true},
        {{"--", "--count", "-"}, {"--count", "-"}, {}, false},
        {{"-"}, {"-"}, {}, false},
    };
    for (const auto& c : cases) {
        // Only "count" and "seed" are known options taking a value.
        auto line = parse_command_line(c.args, {"count", "seed"});
        EXPECT_EQ(line.positional, c.positional);
        EXPECT_EQ(line.options, c.options);
        EXPECT_EQ(line.help, c.help);
    }
}

TEST(CommandLineParsing, TakesFlagsWithoutValues) {
    auto line =
        parse_command_line({"--spreadsheet", "t.dbf", "--count", "5"}, {"count"}, {"spreadsheet"});
    EXPECT_EQ(line.positional, Args{"t.dbf"});
    EXPECT_TRUE(line.flag("spreadsheet"));
    EXPECT_EQ(line.option("count"), "5");
    EXPECT_FALSE(parse_command_line({"t.dbf"}, {}, {"spreadsheet"}).flag("spreadsheet"));
    // A flag takes no "=value" and may be given only once.
    for (const Args& bad : {Args{"--spreadsheet=yes"}, Args{"--spreadsheet", "--spreadsheet"}}) {
        EXPECT_THROW(parse_command_line(bad, {}, {"spreadsheet"}), UsageError) << bad[0];
    }
}

TEST(CommandLineParsing, RefusesMistakes) {
    // The cases are an unknown long option, an unknown short option, an option with no value at
    // the end, and a repeated option.
    const Args cases[] = {
        {"--bogus", "1"},
        {"-x"},
        {"t.dbf", "--count"},
        {"--count", "1", "--count", "2"},
    };
    for (const auto& args : cases) {
        EXPECT_THROW(parse_command_line(args, {"count"}), UsageError) << args[0];
    }
}

TEST(CommandLineParsing, ReadsCounts) {
    EXPECT_EQ(parse_count("0", "n"), 0u);
    EXPECT_EQ(parse_count("1000000", "n"), 1'000'000u);
    // 18446744073709551615 is 2^64 - 1, the largest count accepted; one more overflows and is
    // refused.
    EXPECT_EQ(parse_count("18446744073709551615", "n"), 18446744073709551615u);
    // A count must be plain decimal digits: an empty string, a sign, a leading space, trailing
    // letters or an exponent are all refused.
    for (const char* bad : {"", "-1", "12x", " 3", "1e6", "18446744073709551616"}) {
        EXPECT_THROW(parse_count(bad, "n"), UsageError) << bad;
    }
}

TEST(ErrorMessages, BecomeOneLine) {
    struct Case {
        const char* message;
        const char* line;
    };
    // Each line break becomes a separator: a space after a period, otherwise ": ". "\r\n" counts
    // as one break, and a trailing break is dropped, so "a\r\nb\n" gives "a: b".
    const Case cases[] = {
        {"Table does not exist.\nFile: /x/sp.dbf", "Table does not exist. File: /x/sp.dbf"},
        {"Record locked\nTable: /x/sp.dbf\nRecord: 5",
         "Record locked: Table: /x/sp.dbf: Record: 5"},
        {"a\r\nb\n", "a: b"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(one_line(c.message), c.line);
}

}  // namespace
}  // namespace tools

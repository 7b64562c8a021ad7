// A command's help as its entry in eterspis-table(1): what roff would take for a request or an
// escape is escaped, placeholders and options are marked, indented lines keep their layout.
#include <gtest/gtest.h>

#include <string>

#include "packaging/help_to_roff.h"

namespace packaging {
namespace {

TEST(HelpToRoff, EscapesWhatRoffWouldReadAsItsOwn) {
    struct Case {
        const char* text;
        const char* roff;
    };
    // Hyphens become \- so roff keeps them as minus signs, a backslash becomes \e, and letters
    // outside ASCII become \[u...] with their code point; commas, brackets and quotes pass as they
    // are.
    const Case cases[] = {
        {"plain words, 10,000,000 (64 KiB)", "plain words, 10,000,000 (64 KiB)"},
        {"a call-area digit", "a call\\-area digit"},
        {"escaped (\\x1B)", "escaped (\\ex1B)"},
        {"dolnośląskie", "dolno\\[u015B]l\\[u0105]skie"},
        {"\"note:\" and 'quoted'", "\"note:\" and 'quoted'"},
    };
    for (const Case& c : cases) EXPECT_EQ(roff_text(c.text), c.roff) << c.text;
}

TEST(HelpToRoff, EntryMarksPlaceholdersAndOptionsAndKeepsIndentedLines) {
    const tools::Command command{
        "sample", "TABLE --count N [--seed S]", "summary",
        "Creates TABLE (not TABLES or MYTABLE) of N stations; --seed S repeats them.\n"
        ".dbf files start this line,\n"
        "'quoted' names this one.\n"
        "The provinces:\n"
        "  DSL dolnośląskie   KPM kujawsko-pomorskie\n"
        "  LDZ łódzkie\n"
        "Without --seed [--count=5] a random one.\n",
        nullptr};
    // In the usage line the command name and options are bold and capitalised placeholders italic;
    // in the text only whole words matching them are marked, so TABLES and MYTABLE stay plain.
    // Lines starting with a dot or an apostrophe get \& so roff does not read them as requests,
    // and the run of indented lines is wrapped in .nf and .fi so its spacing is kept.
    EXPECT_EQ(command_entry(command),
              ".TP\n"
              "\\fBsample\\fP \\fITABLE\\fP \\fB\\-\\-count\\fP \\fIN\\fP [\\fB\\-\\-seed\\fP "
              "\\fIS\\fP]\n"
              "Creates \\fITABLE\\fP (not TABLES or MYTABLE) of \\fIN\\fP stations; "
              "\\fB\\-\\-seed\\fP \\fIS\\fP repeats them.\n"
              "\\&.dbf files start this line,\n"
              "\\&'quoted' names this one.\n"
              "The provinces:\n"
              ".nf\n"
              "  DSL dolno\\[u015B]l\\[u0105]skie   KPM kujawsko\\-pomorskie\n"
              "  LDZ \\[u0142]\\[u00F3]dzkie\n"
              ".fi\n"
              "Without \\fB\\-\\-seed\\fP [\\fB\\-\\-count\\fP=5] a random one.\n");
}

}  // namespace
}  // namespace packaging

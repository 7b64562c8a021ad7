#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A mistake in the command line: the tool prints it with a hint to --help and exits with 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments of one subcommand: its positional words and its "--name value" options.
struct CommandLine {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options;  // option name without "--"
    std::set<std::string, std::less<>> flags;                 // switches given, without "--"
    bool help = false;                                        // --help or -h was given

    std::optional<std::string> option(std::string_view name) const;
    bool flag(std::string_view name) const { return flags.find(name) != flags.end(); }
};

// Splits arguments into positional words, options and flags. Options take a value, either as
// the next argument or after '=' ("--count=5"); flags take none ("--spreadsheet").
// `known_options` and `known_flags` list the names allowed. "--" ends the options. Throws
// UsageError for an unknown option, a missing value, a value given to a flag or a repeated
// option or flag.
CommandLine parse_command_line(const std::vector<std::string>& args,
                               std::initializer_list<std::string_view> known_options,
                               std::initializer_list<std::string_view> known_flags = {});

// A non-negative whole number in decimal; throws UsageError naming `what` otherwise.
std::uint64_t parse_count(std::string_view text, std::string_view what);

// Fails with UsageError unless exactly `count` positional words were given.
void expect_positional(const CommandLine& line, std::size_t count, std::string_view usage);

}  // namespace tools

#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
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
    bool help = false;                                        // --help or -h was given

    std::optional<std::string> option(std::string_view name) const;
};

// Splits arguments into positional words and options. Options take a value, either as the next
// argument or after '=' ("--count=5"); `known_options` lists the names allowed. "--" ends the
// options. Throws UsageError for an unknown option, a missing value or a repeated option.
CommandLine parse_command_line(const std::vector<std::string>& args,
                               std::initializer_list<std::string_view> known_options);

// A non-negative whole number in decimal; throws UsageError naming `what` otherwise.
std::uint64_t parse_count(std::string_view text, std::string_view what);

// Fails with UsageError unless exactly `count` positional words were given.
void expect_positional(const CommandLine& line, std::size_t count, std::string_view usage);

}  // namespace tools

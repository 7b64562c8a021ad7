/*
 * Turns a subcommand's argument list into a CommandLine and checks words and numbers for the
 * commands. parse_command_line walks the arguments once, left to right: positional words are kept,
 * names are checked against the lists the caller allows, and any mistake is thrown as UsageError.
 * Commands then read the result through option() and flag(), and validate with parse_count and
 * expect_positional.
 */
#include "tools/command_line.h"

#include <charconv>

namespace tools {

// Returns a copy of the stored value, so an option given as "--seed=" yields an empty string, not
// nullopt.
std::optional<std::string> CommandLine::option(std::string_view name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

CommandLine parse_command_line(const std::vector<std::string>& args,
                               std::initializer_list<std::string_view> known_options,
                               std::initializer_list<std::string_view> known_flags) {
    CommandLine line;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument, a lone "-" and everything after "--" are positional words.
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            line.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            continue;
        }
        // Apart from -h, single-dash arguments such as "-x" are refused.
        if (arg.rfind("--", 0) != 0) throw UsageError("unknown option " + arg);

        std::string name = arg.substr(2);
        std::optional<std::string> value;
        // "--count=5" splits into name "count" and value "5"; "--count=" gives an empty value that
        // still counts as given.
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        bool is_flag = false;
        // Flags are matched first, so a name listed both as flag and as option acts as a flag.
        for (auto k : known_flags) is_flag = is_flag || k == name;
        if (is_flag) {
            if (value) throw UsageError("option --" + name + " takes no value");
            if (!line.flags.insert(name).second) {
                throw UsageError("option --" + name + " given twice");
            }
            continue;
        }
        bool known = false;
        for (auto k : known_options) known = known || k == name;
        if (!known) throw UsageError("unknown option --" + name);
        if (!value) {
            if (i + 1 == args.size()) throw UsageError("option --" + name + " needs a value");
            // The next argument is taken as the value even when it starts with '-': "--seed -3"
            // gives "-3".
            value = args[++i];
        }
        if (!line.options.emplace(name, *value).second) {
            throw UsageError("option --" + name + " given twice");
        }
    }
    return line;
}

std::uint64_t parse_count(std::string_view text, std::string_view what) {
    std::uint64_t value = 0;
    // from_chars rejects a sign, spaces and anything past 2^64-1; "12x" stops at 'x', so the end
    // check fails.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(std::string(what) + " must be a whole number, not \"" + std::string(text) +
                         "\"");
    }
    return value;
}

void expect_positional(const CommandLine& line, std::size_t count, std::string_view usage) {
    if (line.positional.size() < count) {
        throw UsageError("missing arguments; usage: " + std::string(usage));
    }
    if (line.positional.size() > count) {
        // positional[count] is the first word beyond those expected.
        throw UsageError("unexpected argument \"" + line.positional[count] +
                         "\"; usage: " + std::string(usage));
    }
}

}  // namespace tools

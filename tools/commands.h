#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1;  // rows rejected, findings reported, nothing found
inline constexpr int kExitFailure = 2;   // bad arguments, unreadable files, engine errors

// Where a command writes: results to `out`, reports and progress to `err`.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal = false;
    // Results shown on a terminal are for a person: control characters in them are escaped.
    bool out_is_terminal = false;
};

// One subcommand of the tool.
struct Command {
    std::string_view name;
    std::string_view usage;    // arguments after the command name
    std::string_view summary;  // one line for the tool's help
    std::string_view details;  // the command's own help
    // Runs the command on its arguments (those after its name); returns the exit code.
    // Errors are thrown: UsageError for the command line, anything else for the work.
    int (*run)(const std::vector<std::string>& args, Console& console);
};

// Every subcommand, in the order the help lists them.
const std::vector<Command>& all_commands();

// Runs the tool on its arguments (without the program name) and returns the exit code.
int run_tool(const std::vector<std::string>& args, Console& console);

// The subcommand of this name (which must exist).
const Command& command_named(std::string_view name);

// "eterspis-table NAME ARGUMENTS", for messages.
std::string usage_line(const Command& command);

// Prints the command's help (usage line and details) on standard output; returns kExitOk.
int print_help(const Command& command, Console& console);

// An error message on one line: line breaks become ": ".
std::string one_line(std::string_view message);

// The subcommands.
int run_create(const std::vector<std::string>& args, Console& console);
int run_import(const std::vector<std::string>& args, Console& console);
int run_export(const std::vector<std::string>& args, Console& console);
int run_check(const std::vector<std::string>& args, Console& console);
int run_reindex(const std::vector<std::string>& args, Console& console);
int run_sample(const std::vector<std::string>& args, Console& console);
int run_find(const std::vector<std::string>& args, Console& console);
int run_delete(const std::vector<std::string>& args, Console& console);

}  // namespace tools

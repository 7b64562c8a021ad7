/*
 * Dispatches the command-line tool. The first argument picks a command from all_commands() or asks
 * for the general help, a command's help or the version, and the remaining arguments go to the
 * command's run. Any exception a command throws is written to standard error as one printable line
 * after the program and command name, with a pointer to the command's help for usage errors, and
 * ends in the failure exit code.
 */
#include <exception>
#include <stdexcept>

#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/printable.h"

namespace tools {
namespace {

constexpr std::string_view kProgram = "eterspis-table";

void print_tool_help(std::ostream& out) {
    out << "usage: " << kProgram << " COMMAND ARGUMENTS...\n\n"
        << "Creates, fills, exports and checks the station table (a dBASE IV .dbf with its\n"
        << "production index .MDX). TABLE is the path of the .dbf file.\n\n"
        << "commands:\n";
    for (const Command& c : all_commands()) {
        std::string head = "  " + std::string(c.name) + " " + std::string(c.usage);
        out << head;
        // Pads each head out to column 40 for the summary; a head of 40 characters or more gets a
        // single space, e.g. a 45-character head is followed by one blank.
        out << std::string(head.size() < 40 ? 40 - head.size() : 1, ' ') << c.summary << '\n';
    }
    out << "\n"
        << kProgram << " COMMAND --help (or " << kProgram
        << " help COMMAND) shows the details of one\ncommand; " << kProgram
        << " --version shows the version.\n"
        << "Exit codes: 0 done, 1 rows rejected / findings / not found, 2 error.\n";
}

}  // namespace

const Command& command_named(std::string_view name) {
    for (const Command& c : all_commands()) {
        if (c.name == name) return c;
    }
    throw std::logic_error("no command " + std::string(name));
}

std::string usage_line(const Command& command) {
    return std::string(kProgram) + " " + std::string(command.name) + " " +
           std::string(command.usage);
}

int print_help(const Command& command, Console& console) {
    console.out << "usage: " << kProgram << " " << command.name << " " << command.usage << "\n\n"
                << command.details;
    return kExitOk;
}

std::string one_line(std::string_view message) {
    std::string out;
    for (std::size_t i = 0; i < message.size(); ++i) {
        char c = message[i];
        if (c == '\r' || c == '\n') {
            // A CRLF pair is skipped as one break, so it yields one separator, not two.
            if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
            // A sentence ends with its full stop; a label or a fragment gets a colon.
            if (i + 1 < message.size()) out += !out.empty() && out.back() == '.' ? " " : ": ";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

int run_tool(const std::vector<std::string>& args, Console& console) {
    if (args.empty()) {
        console.err << kProgram << ": no command given (see " << kProgram << " --help)\n";
        return kExitFailure;
    }
    const std::string& name = args.front();
    const bool help = name == "--help" || name == "-h" || name == "help";
    // Only a bare help word shows the general help; followed by a name it goes on to that
    // command's help.
    if (help && args.size() == 1) {
        print_tool_help(console.out);
        return kExitOk;
    }
    if (name == "--version") {
        console.out << kProgram << " " << ETERSPIS_VERSION << '\n';
        return kExitOk;
    }
    // "help COMMAND" is "COMMAND --help"; the general help takes nothing more.
    const std::string& wanted = help ? args[1] : name;
    const Command* command = nullptr;
    for (const Command& c : all_commands()) {
        if (c.name == wanted) command = &c;
    }
    // Extra arguments after "help NAME" are refused only once the name is known; an unknown name
    // is reported as unknown first.
    if (!command || (help && args.size() > 2)) {
        console.err << kProgram << ": "
                    << (help && command ? "too many arguments after help"
                                        : "unknown command \"" + printable(wanted) + "\"")
                    << " (see " << kProgram << " --help)\n";
        return kExitFailure;
    }
    if (help) return print_help(*command, console);

    // The command receives its arguments without its own name.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        return command->run(rest, console);
    } catch (const UsageError& e) {
        console.err << kProgram << " " << name << ": " << printable(one_line(e.what())) << " (see "
                    << kProgram << " " << name << " --help)\n";
    } catch (const std::exception& e) {
        console.err << kProgram << " " << name << ": " << printable(one_line(e.what())) << '\n';
    }
    // Both handlers fall through to here, so every exception ends in kExitFailure.
    return kExitFailure;
}

}  // namespace tools

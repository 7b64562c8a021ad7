// Build step: writes the manual page of eterspis-table, putting the entries of its commands,
// made from the tool's own help, in place of the line that asks for them.
//   eterspis-manual-page TEMPLATE OUTPUT

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "packaging/help_to_roff.h"
#include "tools/commands.h"

namespace {

constexpr std::string_view kCommandsHere = ".\\\" The commands' entries, from their --help";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: eterspis-manual-page TEMPLATE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::ostringstream page;
    bool placed = false;
    for (std::string line; std::getline(in, line);) {
        if (line == kCommandsHere) {
            for (const tools::Command& command : tools::all_commands())
                page << packaging::command_entry(command);
            placed = true;
        } else {
            page << line << '\n';
        }
    }
    if (!in.eof() || !placed) {
        std::fprintf(stderr, "eterspis-manual-page: %s: %s\n", argv[1],
                     placed ? "cannot be read" : "has no line for the commands");
        return 1;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    out << page.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "eterspis-manual-page: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

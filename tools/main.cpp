/*
 * Runs the tool command named by the arguments, printing through a console bound to standard
 * output and standard error.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/progress.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    tools::Console console{std::cout, std::cerr, tools::stderr_is_terminal(),
                           tools::stdout_is_terminal()};
    int code = tools::run_tool(args, console);
    std::cout.flush();
    // A failed write to standard output turns any exit code into failure, even one the tool
    // reported as success.
    return std::cout ? code : tools::kExitFailure;
}

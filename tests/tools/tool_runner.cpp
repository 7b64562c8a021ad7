/*
 * Starts the built tool as a child process with posix_spawn and waits for it, sending standard
 * output and error to files in a separate scratch folder and reading them back into a ToolRun. The
 * command line is built in layers: a memory limit (prlimit, or an ASAN_OPTIONS entry under the
 * sanitizer), then the command that runs as nobody, then the tool and its arguments. ToolRun's
 * helpers split standard error into lines for the tests. The rest reads little-endian numbers from
 * file images and reads or writes whole files in binary mode.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/unprivileged.h"

// The POSIX process environment, passed on to the child, with only the sanitizer option added.
extern char** environ;

namespace tools::testing {

// getline drops each newline and still yields a last line that lacks one; empty output gives no
// lines.
std::vector<std::string> ToolRun::err_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Matches within one line only, so part must not span a newline.
bool ToolRun::err_has(const std::string& part) const {
    for (const auto& line : err_lines()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

ToolRun run_tool(const std::vector<std::string>& args, const std::filesystem::path& directory,
                 bool as_nobody, std::size_t memory_mib, const std::filesystem::path& input) {
    // Output files go to a folder of their own, so they never appear in directory, which one test
    // requires to stay empty.
    ScratchDirectory capture;
    std::vector<std::string> argv_text;
    std::vector<std::string> environment_text;
    // The environment is copied into strings so ASAN_OPTIONS can be extended without touching this
    // process's own.
    for (char** variable = environ; *variable; ++variable) environment_text.push_back(*variable);
    if (memory_mib != 0) {
#ifdef ETERSPIS_SANITIZE
        // AddressSanitizer reserves terabytes of address space, which a data limit refuses at
        // start-up; under it no single allocation may pass the limit, as in the fuzzers.
        const std::string limit = "max_allocation_size_mb=" + std::to_string(memory_mib);
        auto options =
            std::find_if(environment_text.begin(), environment_text.end(),
                         [](const std::string& v) { return v.starts_with("ASAN_OPTIONS="); });
        if (options == environment_text.end())
            environment_text.push_back("ASAN_OPTIONS=" + limit);
        else
            *options += ":" + limit;
#else
        // argv_text is still empty here, so assigning is safe; memory_mib << 20 gives bytes: 64
        // becomes 67108864.
        argv_text = {"/usr/bin/prlimit", "--data=" + std::to_string(memory_mib << 20)};
#endif
    }
    if (as_nobody) {
        const std::vector<std::string> as_nobody = test_support::as_nobody_command();
        argv_text.insert(argv_text.end(), as_nobody.begin(), as_nobody.end());
    }
    argv_text.push_back(ETERSPIS_TABLE_TOOL);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv, environment;
    // These pointers point into argv_text and environment_text, so neither vector may change after
    // this point, or the pointers would dangle.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : environment_text) environment.push_back(v.data());
    environment.push_back(nullptr);

    auto out_path = capture / "out", err_path = capture / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added, so these opens happen before the chdir below; stdin
    // defaults to /dev/null, so the tool never waits on a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a full path; a failure to start throws,
    // while a tool that starts and fails shows only in its exit code.
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + argv_text[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    ToolRun run;
    // A child killed by a signal is reported as 128 plus the signal, as shells do: signal 11 gives
    // 139.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

// at() throws past the end; the cast to uint8_t keeps bytes above 0x7F from sign-extending.
std::uint16_t u16_at(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes.at(offset)) |
                                      static_cast<std::uint8_t>(bytes.at(offset + 1)) << 8);
}

// Low half first: bytes 01 02 03 04 read as 0x04030201.
std::uint32_t u32_at(const std::string& bytes, std::size_t offset) {
    return u16_at(bytes, offset) | static_cast<std::uint32_t>(u16_at(bytes, offset + 2)) << 16;
}

// Writes the least significant byte first, mirroring u32_at.
void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}

// Binary mode keeps CR bytes and a byte order mark as they are, which the CRLF import test needs.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream is checked after writing, so a failed open or a failed write both throw.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tools::testing

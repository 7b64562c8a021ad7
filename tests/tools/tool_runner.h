#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace tools::testing {

// What a run of the built tool left behind.
struct ToolRun {
    int exit_code = -1;
    std::string out;
    std::string err;
    // Lines of standard error.
    std::vector<std::string> err_lines() const;
    // Whether a line of standard error contains `part`.
    bool err_has(const std::string& part) const;
};

// Runs the built eterspis-table with these arguments, in `directory`; as the unprivileged user
// "nobody" when `as_nobody` (root reads every file, so unreadable files need another user);
// with at most `memory_mib` MiB of data memory when it is not 0 (an allocation past it fails);
// with `input` as standard input.
ToolRun run_tool(const std::vector<std::string>& args,
                 const std::filesystem::path& directory = std::filesystem::current_path(),
                 bool as_nobody = false, std::size_t memory_mib = 0,
                 const std::filesystem::path& input = "/dev/null");

// A scratch folder open to every user, for the runs as "nobody".
struct ScratchDirectory : test_support::ScratchFolder {
    ScratchDirectory() : ScratchFolder(Access::WritableByAll) {}
};

// Where an index file keeps things, for damaging one on purpose: every pointer counts pages of
// kPage bytes, and the first tag's entry (its header page first) is at kFirstTagEntry.
constexpr std::size_t kPage = 512;
constexpr std::size_t kFirstTagEntry = 544;

// Little-endian numbers in file images.
std::uint16_t u16_at(const std::string& bytes, std::size_t offset);
std::uint32_t u32_at(const std::string& bytes, std::size_t offset);
void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tools::testing

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace tools {

// A date for the headers of a table.
struct TableDate {
    int year, month, day;
};

// The date written into sample tables made from a given seed, so that they come out
// byte-identical whenever they are made.
inline constexpr TableDate kSeededSampleDate = {2024, 1, 1};

// Creates a station table at `path` (which must not exist) holding `count` stations of the
// sample generator for `seed`, written in one pass with the index built at the end. The headers
// carry `date`, or today's date when none is given. Calls `on_progress` with the number of
// stations written so far, now and then. Engine errors are thrown as EDBEngineError; nothing is
// left behind on failure.
void write_sample_table(const std::filesystem::path& path, std::uint64_t seed, std::uint64_t count,
                        std::optional<TableDate> date = std::nullopt,
                        const std::function<void(std::uint64_t written)>& on_progress = {});

}  // namespace tools

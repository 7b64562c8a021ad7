#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace tools {

// Creates a station table at `path` (which must not exist) holding `count` stations of the
// sample generator for `seed`, written in one pass with the index built at the end. Calls
// `on_progress` with the number of stations written so far, now and then. Engine errors are
// thrown as EDBEngineError; nothing is left behind on failure.
void write_sample_table(const std::filesystem::path& path, std::uint64_t seed, std::uint64_t count,
                        const std::function<void(std::uint64_t written)>& on_progress = {});

}  // namespace tools

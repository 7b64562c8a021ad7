#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/field_info.h"
#include "engine/record.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/unprivileged.h"
#include "tools/station_layout.h"

namespace engine::testing {

using test_support::kNobody;
using test_support::run_as_nobody;
// In memory: the engine tests write thousands of times, each write synced.
struct ScratchFolder : test_support::ScratchFolder {
    ScratchFolder() : test_support::ScratchFolder(Access::Owner, Medium::Memory) {}
};
using tools::station_fields;

// Creates <dir>/stacje/sp.dbf with its index (tag ZNAK, unique) and appends one station per
// callsign, in the order given; other fields are derived from the callsign.
std::filesystem::path make_station_table(const ScratchFolder& dir,
                                         const std::vector<std::string>& callsigns);

// A record of `table` with ZNAK set and the other fields derived from it.
Record station(const Table& table, const std::optional<std::string>& callsign);

// ZNAK of every live record in tag order, as the cursor walks it forward.
std::vector<std::string> callsigns_in_order(Table& table);
// The same walked backward, reversed again (so it compares with the forward walk).
std::vector<std::string> callsigns_in_reverse(Table& table);

// Facts read straight from an index file's bytes, to see the tree's shape from outside.
struct IndexShape {
    uint32_t page_count = 0;   // file header bytes 32-35
    uint32_t free_blocks = 0;  // file header bytes 40-43
    uint32_t height = 0;       // levels from the first tag's root to its left-most leaf
};
IndexShape index_shape(const std::filesystem::path& mdx);

// The code of the engine error `action` raises; ErrorCode::None when it raises none.
ErrorCode code_of(const std::function<void()>& action);

// What check() reports as faults (leaving out notes that tell of a sound table).
std::vector<Finding> faults(const std::filesystem::path& table);

// Rebuilds a one-leaf index as a chain of branches whose every pointer leads to the block
// below (no loop, but a walk along every branch would meet the one leaf 63^5 times).
void share_subtrees(const std::filesystem::path& mdx);

// Raw file bytes, and writing them back (for damaging files on purpose).
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace engine::testing

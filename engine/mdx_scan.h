#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/mdx_file.h"

namespace engine::mdx {

// Visits every leaf of a tag in key order, for searches that pass over all keys. Leaves that
// lie next to each other in the file are read with one read and are not cached, so a scan
// neither thrashes the block cache nor grows memory. `visit` returns true to stop the scan;
// scan_leaves then returns true as well. Damaged trees end in an IndexCorrupt error.
// When `pages` is given, it gets the page of every node the scan read, the root included.
// When `from` is given, the scan begins at the leaf that holds the first key not less than it
// (branches whose keys are all less are passed by): a scan read in parts goes on where it was.
// The scan reads runs of blocks into buffers of its own and maps nothing (a mapping would keep
// every page it read in memory until it goes).
bool scan_leaves(MdxFile& file, size_t slot, const std::function<bool(const NodeView&)>& visit,
                 std::vector<uint32_t>* pages = nullptr, const std::string* from = nullptr);

}  // namespace engine::mdx

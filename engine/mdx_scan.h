#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/mdx_file.h"

namespace engine::mdx {

// Visits every leaf of a tag in key order, for searches that pass over all keys. Leaves that
// lie next to each other in the file are read with one read and are not cached, so a scan
// neither thrashes the block cache nor grows memory. `visit` returns true to stop the scan;
// scan_leaves then returns true as well. Damaged trees end in an IndexCorrupt error.
// When `pages` is given, it gets the page of every node the scan read, the root included.
bool scan_leaves(MdxFile& file, size_t slot, const std::function<bool(const NodeView&)>& visit,
                 std::vector<uint32_t>* pages = nullptr);

}  // namespace engine::mdx

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_io.h"
#include "engine/mdx_header.h"

namespace engine::mdx {

// One tag of an index file being built from scratch.
struct TagBuild {
    TagEntry entry;            // name, key format, key type (the header page is set here)
    TagHeader header;          // definition: key length, item length, max keys, unique ...
    std::string header_image;  // an existing tag header block to keep, or empty for a new one
    // The entries in key order (keys exactly key_length bytes, blank-padded).
    std::vector<std::pair<std::string, uint32_t>> entries;
};

// Writes a complete index file into `file` (which must be empty): the header region, one header
// block per tag, and each tag's tree built bottom-up from its sorted entries, with full leaves
// and branches of at most max_keys - 1 keys. `header_region` is an existing file's pages 0-3 to
// keep (tag pages and counts are updated in it), or empty for a new file named after
// `table_name`. Dates are `date` (3 bytes), or today's when empty. The caller syncs and
// renames the file.
void build_index_file(File& file, FileHeader header, const std::string& header_region,
                      const std::string& table_name, std::vector<TagBuild>& tags,
                      std::string_view date = {});

}  // namespace engine::mdx

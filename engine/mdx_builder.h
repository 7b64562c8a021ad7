#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/entry_sorter.h"
#include "engine/file_io.h"
#include "engine/mdx_header.h"
#include "engine/mdx_node.h"

namespace engine::mdx {

// One tag of an index file being built from scratch.
struct TagBuild {
    TagEntry entry;            // name, key format, key type (the header page is set here)
    TagHeader header;          // definition: key length, item length, max keys, unique ...
    std::string header_image;  // an existing tag header block to keep, or empty for a new one
    // The entries (keys exactly key_length bytes, blank-padded), sorted as they are read.
    std::optional<EntrySorter> entries;
    // Only the first entry of each key goes into the tree (a unique tag rebuilt from records
    // that share keys keeps the first record of each).
    bool first_of_each_key = false;
};

// Builds one tag's tree bottom-up from entries handed over in key order: full leaves and
// branches of at most max_keys - 1 keys, the nodes of each level spread evenly so that none at
// the end is left nearly empty. Only the total must be known at the start; the entries stream
// through, so memory stays a few blocks per level whatever the size.
//
// The blocks go into `file` from `first_page` on, level by level (the leaves first, each level
// on consecutive blocks, the root last), in large writes. Or, for a tag whose root must stay on
// its page, the root is not written but handed back as an image for the caller to put there.
class TreeBuilder {
  public:
    enum class Root { Written, Returned };

    TreeBuilder(File& file, const FileHeader& header, const NodeGeometry& geometry,
                uint64_t total_entries, uint32_t first_page, Root root = Root::Written);
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;
    ~TreeBuilder();

    // The next entry; `key` is exactly key_length bytes. Exactly total_entries calls.
    void add(std::string_view key, uint32_t recno);

    struct Result {
        uint32_t root_page = 0;  // Root::Written: where the root went
        std::string root_image;  // Root::Returned: the root block
        uint32_t blocks = 0;     // blocks written (the root included when it was written)
    };
    // Writes what is still buffered. The blocks written lie on [first_page, next_page()).
    // Fails (InvalidArgument) when fewer entries came than announced.
    Result finish();
    uint32_t next_page() const;

  private:
    struct Level;
    // Adds one item to a level's current node, which goes out (to its parent) once it is full.
    void push(size_t level, Item item, std::string max_key);
    // Writes a level's full node (or hands back the root) and tells its parent.
    void complete(size_t level);
    [[noreturn]] void wrong_count() const;

    File& file_;
    const FileHeader& header_;
    NodeGeometry geometry_;
    Root root_;
    std::vector<std::unique_ptr<Level>> levels_;
    uint64_t expected_ = 0;
    uint64_t added_ = 0;
    uint32_t end_page_ = 0;
    std::string root_image_;
    uint32_t root_page_ = 0;
};

// Writes a complete index file into `file` (which must be empty): the header region, one header
// block per tag, and each tag's tree built bottom-up from its sorted entries (TreeBuilder).
// `header_region` is an existing file's pages 0-3 to keep (tag pages and counts are updated in
// it), or empty for a new file named after `table_name`. Dates are `date` (3 bytes), or today's
// when empty. The caller syncs and renames the file.
void build_index_file(File& file, FileHeader header, const std::string& header_region,
                      const std::string& table_name, std::vector<TagBuild>& tags,
                      std::string_view date = {});

}  // namespace engine::mdx

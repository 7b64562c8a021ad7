#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_io.h"
#include "engine/mdx_builder.h"
#include "engine/mdx_file.h"

namespace engine::mdx {

// Replaces the trees of an index's tags in place by trees built bottom-up, for writes that
// change many keys at once. The caller holds the index lock and syncs between the steps.
//
// build() writes a new tree past the page count, where nothing links to it: until link() the
// file holds the old trees as they were, and a crash leaves only unused bytes behind. link()
// writes the page count, then each new root onto its tag's root page (a root never moves, so
// readers holding it stay valid) and the tag header with its change counter bumped, so other
// handles drop what they cached. free_old() then puts the old trees' other blocks on the free
// list. After a write that failed, undo() puts back everything written, the old blocks
// included.
class TreeRebuild {
  public:
    explicit TreeRebuild(MdxFile& file);

    // Builds tag `slot`'s new tree: `fill` hands exactly `total` entries in key order to the
    // builder. `old_pages` are the old tree's blocks, root included (as scan_leaves lists
    // them); a block listed twice is damage (IndexCorrupt) and nothing is written.
    void build(size_t slot, uint64_t total, std::vector<uint32_t> old_pages,
               const std::function<void(TreeBuilder&)>& fill);
    void link();
    // False when the old trees had no block but their roots (nothing was written).
    bool free_old();
    void undo();

  private:
    struct Built {
        size_t slot;
        std::string root_image;
        uint32_t blocks;
        std::vector<uint32_t> old_pages;  // without the root
    };

    MdxFile& file_;
    const MdxFile::HeaderState before_;
    const uint64_t size_before_;
    uint32_t next_page_;
    std::vector<Built> built_;
    // Blocks as they were before link() wrote over them (the roots).
    std::vector<std::pair<uint32_t, std::string>> originals_;
    // The old trees' blocks as they were before free_old() freed them: their pages, and their
    // images in that order in a temporary file beside the index.
    std::optional<TemporaryFile> saved_;
    std::vector<uint32_t> saved_pages_;
    bool headers_written_ = false;
};

}  // namespace engine::mdx

#include "engine/mdx_rebuild.h"

#include <algorithm>

namespace engine::mdx {

namespace {
// Blocks the page count may run ahead of the file before it is taken for damage (as when a
// single block is allocated).
constexpr uint64_t kPageCountSlack = 64;
// Old blocks kept aside at once while they are freed.
constexpr uint32_t kSavedRun = 64;
}  // namespace

TreeRebuild::TreeRebuild(MdxFile& file)
    : file_(file),
      before_(file.header_state()),
      size_before_(file.file().size()),
      next_page_(file.header().page_count) {
    const uint64_t file_pages = (size_before_ + kPageSize - 1) / kPageSize;
    if (next_page_ > file_pages + kPageCountSlack * file.header().block_pages)
        file_.corrupt("The page count (" + std::to_string(next_page_) +
                      ") runs far past the end of the file.");
}

void TreeRebuild::build(size_t slot, uint64_t total, std::vector<uint32_t> old_pages,
                        const std::function<void(TreeBuilder&)>& fill) {
    const Tag& tag = file_.tags().at(slot);
    std::sort(old_pages.begin(), old_pages.end());
    if (std::adjacent_find(old_pages.begin(), old_pages.end()) != old_pages.end())
        file_.corrupt("Tag " + tag.entry.name + ": the tree's branches share blocks.");
    std::erase(old_pages, tag.header.root);

    TreeBuilder builder(file_.file(), file_.header(), tag.geometry, total, next_page_,
                        TreeBuilder::Root::Returned);
    if (uint64_t{builder.next_page()} + file_.header().block_pages > UINT32_MAX)
        file_.corrupt("Index file is full.");
    fill(builder);
    TreeBuilder::Result result = builder.finish();
    next_page_ = builder.next_page();
    built_.push_back({slot, std::move(result.root_image), result.blocks, std::move(old_pages)});
}

void TreeRebuild::link() {
    for (const Built& b : built_) {
        const uint32_t root = file_.tags()[b.slot].header.root;
        originals_.emplace_back(root, file_.read_block(root));
    }
    headers_written_ = true;
    // The page count first: no block is linked before the file header covers it.
    file_.adopt_blocks(next_page_);
    file_.write_file_header();
    const uint16_t block_pages = file_.header().block_pages;
    for (const Built& b : built_) {
        Tag& tag = file_.tag(b.slot);
        file_.write_node(tag.header.root, b.root_image);
        // The header block, the root and the new blocks: the old ones are about to be freed.
        tag.header.pages = (b.blocks + 2) * block_pages;
        bump_change_counter(tag.header);
        const NodeView root(b.root_image, tag.geometry);
        tag.header.has_keys = !root.leaf() || root.count() > 0;
        file_.write_tag_header(b.slot);
    }
}

bool TreeRebuild::free_old() {
    std::vector<uint32_t> pages;
    for (const Built& b : built_) pages.insert(pages.end(), b.old_pages.begin(), b.old_pages.end());
    if (pages.empty()) return false;
    // The old trees are kept aside in a temporary file, not in memory: they are as large as the
    // index. Their blocks lie mostly in runs (a built tree takes consecutive blocks), read and
    // written a run at a time.
    saved_.emplace(file_.path());
    const uint16_t block_pages = file_.header().block_pages;
    uint64_t at = 0;
    for (size_t i = 0; i < pages.size();) {
        uint32_t run = 1;
        while (i + run < pages.size() && run < kSavedRun &&
               pages[i + run] == pages[i] + run * block_pages)
            ++run;
        const std::string blocks = file_.read_run(pages[i], run);
        saved_->file().write_at(at, blocks);
        at += blocks.size();
        i += run;
    }
    saved_pages_ = pages;
    file_.free_blocks(std::move(pages));
    file_.write_file_header();
    return true;
}

void TreeRebuild::undo() {
    const size_t block_bytes = file_.header().block_bytes;
    // The old trees' blocks first (freeing them came last), then the roots.
    std::string block(block_bytes, '\0');
    for (size_t i = 0; i < saved_pages_.size(); ++i) {
        if (saved_->file().read_at(uint64_t{i} * block_bytes, block.data(), block_bytes) !=
            block_bytes)
            file_.corrupt("The old blocks kept aside could not be read back.");
        file_.write_node(saved_pages_[i], block);
    }
    for (auto it = originals_.rbegin(); it != originals_.rend(); ++it)
        if (it->second.size() == block_bytes) file_.write_node(it->first, it->second);
    file_.restore(before_);
    if (headers_written_) {
        file_.write_file_header();
        for (const Built& b : built_) file_.write_tag_header(b.slot);
    }
    // The new blocks lay past the old end of the file.
    if (file_.file().size() > size_before_) file_.file().truncate(size_before_);
    file_.clear_cache();
}

}  // namespace engine::mdx

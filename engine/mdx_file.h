#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/block_cache.h"
#include "engine/file_io.h"
#include "engine/mdx_header.h"
#include "engine/mdx_node.h"

namespace engine::mdx {

// One tag as the index file describes it.
struct Tag {
    TagEntry entry;
    TagHeader header;
    std::string header_image;  // the tag header block as read, rewritten with state changes
    NodeGeometry geometry;
};

// A node block read from the file, with the block kept alive while it is looked at.
struct NodeRef {
    BlockCache::Block block;
    NodeView view;
};

// What tells whether an index file changed on disk since it was read: the file header's first
// bytes (page count, free list), the first bytes of every tag header (root, key shape, change
// counter) and the file's size and time of last change. The change counter alone is one byte
// and comes round again after 256 changes; a write that neither allocates nor frees a block
// changes no other header byte, but it does change the file's time (and 256 synced writes do
// not fit in one tick of the clock).
struct DiskStamp {
    std::string bytes;
    int64_t size = 0;
    int64_t changed = 0;  // nanoseconds
    bool operator==(const DiskStamp&) const = default;
};

// An open production index file: its header, tag table and tag headers, a bounded cache of
// node blocks, and block allocation with the free list. Changing the tree is MdxTree's job; this
// class only reads and writes whole blocks and header fields.
class MdxFile {
  public:
    // Opens and reads the headers; throws EDBEngineError naming the file when they are unusable.
    MdxFile(const std::filesystem::path& path, File file);

    const std::filesystem::path& path() const { return path_; }
    bool writable() const { return file_.writable(); }
    const FileHeader& header() const { return header_; }
    // Pages 0-3 as read: the file header and the tag table.
    const std::string& header_image() const { return header_image_; }
    const std::vector<Tag>& tags() const { return tags_; }
    Tag& tag(size_t slot) { return tags_.at(slot); }
    File& file() { return file_; }
    const File& file() const { return file_; }

    // The node at `page` of tag `slot`, checked: a page outside the file, not on a block
    // boundary, or holding more keys than fit is an IndexCorrupt error.
    NodeRef node(size_t slot, uint32_t page);
    // `blocks` neighbouring blocks from `page` on, read at once and not cached (for scans that
    // pass over every leaf once). Every page must be a valid block page.
    std::string read_run(uint32_t page, uint32_t blocks);
    // The same into `out`, which must hold blocks * block_bytes bytes.
    void read_run_into(uint32_t page, uint32_t blocks, char* out);
    // Number of blocks the file may hold; bounds every walk so damaged trees cannot loop.
    uint32_t block_limit() const;

    // The file's stamp as it is on disk now: one status call and a small read per header.
    DiskStamp stamp_on_disk() const;
    // True when the file changed on disk since its headers were read here (or since our own
    // last change, see note_own_change).
    bool changed_on_disk() const { return stamp_on_disk() != stamp_; }
    // After a change of ours, made under the index lock: what is on disk now is what we hold.
    void note_own_change() { stamp_ = stamp_on_disk(); }
    // Walks the start of the free list (the blocks next to be taken, up to
    // kFreeBlocksCheckedAtOpen); returns what is wrong with it (a block on it that is in use or
    // not free, a loop, a page outside the file), or nullopt when it is sound. The rest of the
    // list is checked block by block as blocks are taken.
    static constexpr uint32_t kFreeBlocksCheckedAtOpen = 256;
    std::optional<std::string> free_list_problem();
    // The damage found in this file, if any: an index found damaged is not written to until it
    // is rebuilt (a rebuilt index is a new file) or judged again (forget_damage).
    const std::optional<std::string>& damage() const { return damage_; }
    // Whether what is read now may be judged: only while no writer can be half-way through a
    // change (this handle holds the index lock, shared or exclusive). Damage met at other
    // times is reported as an error but not noted: it may be another program's work.
    void set_reads_judged(bool judged) { reads_judged_ = judged; }
    bool reads_judged() const { return reads_judged_; }
    // Drops the verdict of damage, so that the next read under the lock judges again.
    void forget_damage() { damage_.reset(); }

    // Re-reads the headers and drops every cached block (the file may have changed).
    void reload();
    // True when the path now names another file (the index was rebuilt and renamed).
    bool replaced_on_disk() const;
    // Opens the file the path names now and reads it afresh.
    void reopen();
    void clear_cache() { cache_.clear(); }

    // The headers as held in memory, to go back to when a change fails half-way.
    struct HeaderState {
        FileHeader header;
        std::string header_image;
        std::vector<TagHeader> tags;
        uint64_t file_pages = 0;
    };
    HeaderState header_state() const;
    // Puts the in-memory headers back as they were (the caller writes them, and restores the
    // blocks it changed) and drops every cached block.
    void restore(const HeaderState& state);
    // The block at `page` as the file holds it now; shorter when the page lies past its end.
    std::string read_block(uint32_t page);
    // Notes damage without throwing (a change that failed and could not be taken back).
    void note_damage(const std::string& reason) {
        if (!damage_) damage_ = reason;
    }

    // Changes; the caller holds the index lock and writes in a crash-safe order.
    // A block for tag `slot`: the head of the free list, else a new one at the end. Only the
    // in-memory header changes; write_file_header() must follow before the block is linked.
    uint32_t allocate_block(size_t slot);
    // Puts a block on the free list (writes the block; the header follows later).
    void free_block(size_t slot, uint32_t page);
    void write_node(uint32_t page, std::string image);
    // Takes in the blocks a bottom-up build wrote from the page count on, up to `end_page`:
    // the page count moves there (in memory; write_file_header() must follow before any of
    // them is linked).
    void adopt_blocks(uint32_t end_page);
    // Puts many blocks on the free list at once (no tag's page count changes): each block is
    // written as free, linked to the next, with few large writes where they lie side by side;
    // the header follows later.
    void free_blocks(std::vector<uint32_t> pages);
    void write_file_header();
    void write_tag_header(size_t slot);
    // Bumps every tag's change counter, so that other handles drop what they cached of this
    // file (after the index was rebuilt into a new file, they then find the new one).
    void announce_change();
    void sync() { file_.sync(); }

    // Notes the damage and throws IndexCorrupt.
    [[noreturn]] void corrupt(const std::string& reason);

  private:
    void read_headers();
    // Why the block at `page` cannot be on the free list, or nullopt when it looks free.
    std::optional<std::string> not_free(uint32_t page);
    // The same in parts: a page outside the file or a tag's own; a block (as read) not zero.
    std::optional<std::string> outside_or_owned(uint32_t page) const;
    std::optional<std::string> not_free(uint32_t page, std::string_view block) const;

    std::filesystem::path path_;
    File file_;
    std::string header_image_;
    FileHeader header_;
    std::vector<Tag> tags_;
    BlockCache cache_;
    uint64_t file_pages_ = 0;  // pages the file held when read, or has since we wrote
    std::optional<std::string> damage_;
    DiskStamp stamp_;
    bool reads_judged_ = false;
};

}  // namespace engine::mdx

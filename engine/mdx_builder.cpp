/*
 * Builds a new index file from sorted entries. build_index_file puts one header block per tag
 * after the header region, then streams each tag's entries through a TreeBuilder. The builder
 * fills one node per level at a time and hands each finished node's page and greatest key up to
 * its parent. EvenGroups fixes each node's item count in advance, and the constructor reserves
 * every level's block range, so pages are known before anything is written. The file header and
 * tag headers are written last, once every root and page span is known.
 */
#include "engine/mdx_builder.h"

#include "engine/byte_order.h"
#include "engine/engine_error.h"

namespace engine::mdx {

namespace {

// Collects consecutive blocks and writes them with few large writes.
class BlockWriter {
  public:
    BlockWriter(File& file, uint32_t first_page, uint16_t block_pages)
        : file_(file), block_pages_(block_pages), next_page_(first_page), start_page_(first_page) {}

    // The page is fixed when the block is added, though its bytes may reach the file only at a
    // later flush.
    uint32_t add(const std::string& block) {
        buffer_ += block;
        const uint32_t page = next_page_;
        next_page_ += block_pages_;
        if (buffer_.size() >= kFlushBytes) flush();
        return page;
    }
    void flush() {
        if (!buffer_.empty()) file_.write_at(uint64_t{start_page_} * kPageSize, buffer_);
        buffer_.clear();
        // The next buffer starts where the last added block ends, so each write stays contiguous.
        start_page_ = next_page_;
    }

  private:
    static constexpr size_t kFlushBytes = 1 << 20;
    File& file_;
    uint16_t block_pages_;
    uint32_t next_page_;
    uint32_t start_page_;
    std::string buffer_;
};

// How `total` items fall into the fewest nodes of at most `capacity`, evenly, so that no node
// at the end is left nearly empty: the first `larger` nodes get one item more than `size`.
struct EvenGroups {
    uint64_t nodes, size, larger;
    // Example: 10 items of capacity 4 give 3 nodes, size 3, larger 1, so nodes of 4, 3, 3 rather
    // than 4, 4, 2. Zero items still give one node of size 0: the empty leaf.
    EvenGroups(uint64_t total, uint64_t capacity)
        : nodes(total == 0 ? 1 : (total + capacity - 1) / capacity),
          size(total / nodes),
          larger(total % nodes) {}
    uint64_t size_of(uint64_t node) const { return size + (node < larger ? 1 : 0); }
};

}  // namespace

// One level of the tree being built: its share of the items, the node being filled and where
// its finished nodes go.
struct TreeBuilder::Level {
    Level(bool leaf, uint64_t items, uint64_t capacity) : leaf(leaf), groups(items, capacity) {
        node.leaf = leaf;
    }
    bool leaf;
    EvenGroups groups;
    uint64_t node_number = 0;  // of the node being filled
    uint64_t filled = 0;       // items in it so far
    Node node;
    std::string max_key;                 // greatest key below the node being filled
    std::unique_ptr<BlockWriter> write;  // none for a returned root
};

TreeBuilder::TreeBuilder(File& file, const FileHeader& header, const NodeGeometry& geometry,
                         uint64_t total_entries, uint32_t first_page, Root root)
    : file_(file), header_(header), geometry_(geometry), root_(root), expected_(total_entries) {
    uint64_t items = total_entries;
    for (bool leaf = true;; leaf = false) {
        const uint64_t capacity =
            leaf ? geometry_.leaf_capacity() : geometry_.interior_capacity() + 1;
        levels_.push_back(std::make_unique<Level>(leaf, items, capacity));
        items = levels_.back()->groups.nodes;
        // Each level's items are the nodes of the level below. The loop stops at the single-node
        // level, so an empty or one-leaf tree has only one level.
        if (items == 1) break;
    }
    uint32_t page = first_page;
    for (auto& level : levels_) {
        // A returned root gets no pages, so end_page_ stops after the level below it.
        if (level == levels_.back() && root_ == Root::Returned) break;
        level->write = std::make_unique<BlockWriter>(file_, page, header_.block_pages);
        // Each level reserves room for all its nodes, and the next level starts right after them.
        page += static_cast<uint32_t>(level->groups.nodes * header_.block_pages);
    }
    end_page_ = page;
}

TreeBuilder::~TreeBuilder() = default;

void TreeBuilder::add(std::string_view key, uint32_t recno) {
    // Too many entries fail here, before the extra one touches a node; too few are caught in
    // finish.
    if (++added_ > expected_) wrong_count();
    push(0, Item{recno, std::string(key)}, std::string());
}

void TreeBuilder::push(size_t number, Item item, std::string max_key) {
    Level& level = *levels_[number];
    const uint64_t size = level.groups.size_of(level.node_number);
    if (level.leaf) {
        level.node.items.push_back(std::move(item));
    } else if (level.filled + 1 < size) {
        level.node.items.push_back({item.pointer, max_key});
    } else {
        // The last child is the right-most pointer; its greatest key is the node's.
        level.node.right = item.pointer;
        level.max_key = std::move(max_key);
    }
    // Example: with size 3, an interior node takes two keyed children, then the right pointer;
    // that third push completes it.
    if (++level.filled == size) complete(number);
}

void TreeBuilder::complete(size_t number) {
    Level& level = *levels_[number];
    // Entries arrive in key order, so a leaf's last key is its greatest; an interior node's
    // greatest key was already set in push.
    if (level.leaf) level.max_key = level.node.items.empty() ? "" : level.node.items.back().key;
    std::string image = encode_node(level.node, geometry_);
    // Moved out so the level is ready for its next node before the parent, which may complete in
    // turn, is told.
    std::string node_max = std::move(level.max_key);
    level.node.items.clear();
    level.node.right = 0;
    level.filled = 0;
    ++level.node_number;
    const bool top = number + 1 == levels_.size();
    // The root image stays in memory; no page was reserved for it.
    if (top && root_ == Root::Returned) {
        root_image_ = std::move(image);
        return;
    }
    const uint32_t page = level.write->add(image);
    if (top)
        root_page_ = page;
    else
        push(number + 1, Item{page, std::string()}, std::move(node_max));
}

void TreeBuilder::wrong_count() const {
    throw EDBEngineError(ErrorCode::InvalidArgument,
                         "The index tree was built from " + std::to_string(added_) +
                             " entries, not " + std::to_string(expected_) + ".",
                         std::vector<std::string>{});
}

TreeBuilder::Result TreeBuilder::finish() {
    if (added_ != expected_) wrong_count();
    // An empty tree is one empty leaf, which no entry ever completed.
    Level& leaves = *levels_.front();
    // With no entries, push never ran, so the single empty leaf is completed here, and only while
    // it has not been yet.
    if (leaves.groups.size_of(0) == 0 && leaves.node_number == 0) complete(0);
    Result result;
    for (auto& level : levels_)
        if (level->write) {
            level->write->flush();
            result.blocks += static_cast<uint32_t>(level->groups.nodes);
        }
    result.root_page = root_page_;
    result.root_image = std::move(root_image_);
    return result;
}

uint32_t TreeBuilder::next_page() const {
    return end_page_;
}

void build_index_file(File& file, FileHeader header, const std::string& header_region,
                      const std::string& table_name, std::vector<TagBuild>& tags,
                      std::string_view date) {
    // Tag header blocks first, right after the header region, then the trees.
    uint32_t page = kHeaderPages;
    for (auto& tag : tags) {
        tag.entry.header_page = page;
        page += header.block_pages;
    }
    header.page_count = page;
    for (auto& tag : tags) {
        const NodeGeometry g{header.block_bytes, tag.header.key_length, tag.header.item_length,
                             tag.header.max_keys};
        // Entries that go in: every one, or the first of each key.
        std::string last_key;
        bool any = false;
        // Equal keys are neighbours only because the entries come sorted.
        auto goes_in = [&](std::string_view key) {
            if (!tag.first_of_each_key) return true;
            if (any && key == last_key) return false;
            last_key.assign(key);
            any = true;
            return true;
        };
        uint64_t total = 0;
        // The builder needs its total before the first entry, so dropping repeated keys takes a
        // counting pass first.
        if (tag.entries && tag.first_of_each_key)
            tag.entries->for_each([&](std::string_view key, uint32_t) { total += goes_in(key); });
        else if (tag.entries)
            total = tag.entries->size();
        // Reset so the second pass accepts the first key again.
        any = false;
        TreeBuilder tree(file, header, g, total, page);
        if (tag.entries)
            tag.entries->for_each([&](std::string_view key, uint32_t recno) {
                if (goes_in(key)) tree.add(key, recno);
            });
        tag.header.root = tree.finish().root_page;
        // The tag's page count spans its tree plus its own header block.
        tag.header.pages = tree.next_page() - page + header.block_pages;
        tag.header.has_keys = total != 0;
        page = tree.next_page();
    }
    header.page_count = page;
    header.free_head = 0;
    header.free_count = 0;

    for (auto& tag : tags) {
        std::string image = tag.header_image.empty()
                                ? encode_new_tag_header(tag.header, header.block_bytes, date)
                                : tag.header_image;
        // A kept header image is padded or cut to the block size before its state fields are
        // written.
        image.resize(header.block_bytes, '\0');
        encode_tag_header_state(image, tag.header);
        file.write_at(uint64_t{tag.entry.header_page} * kPageSize, image);
    }
    std::string region;
    if (header_region.empty()) {
        std::vector<TagEntry> entries;
        for (const auto& tag : tags) entries.push_back(tag.entry);
        region = encode_new_file_header(header, table_name, entries, date);
    } else {
        region = header_region;
        // In a kept region, only each tag's header page in the tag table and the counts are
        // rewritten.
        for (size_t i = 0; i < tags.size(); ++i)
            put_u32(region, kTagTableOffset + i * header.tag_entry_length,
                    tags[i].entry.header_page);
        encode_file_header_counts(region, header, date);
    }
    file.write_at(0, region);
}

}  // namespace engine::mdx

#include "engine/mdx_builder.h"

#include "engine/byte_order.h"
#include "engine/mdx_node.h"

namespace engine::mdx {

namespace {

// Collects consecutive blocks and writes them with few large writes.
class BlockWriter {
  public:
    BlockWriter(File& file, uint32_t first_page, const FileHeader& header)
        : file_(file), header_(header), next_page_(first_page), start_page_(first_page) {}

    uint32_t add(const std::string& block) {
        buffer_ += block;
        const uint32_t page = next_page_;
        next_page_ += header_.block_pages;
        if (buffer_.size() >= kFlushBytes) flush();
        return page;
    }
    void flush() {
        if (!buffer_.empty()) file_.write_at(uint64_t{start_page_} * kPageSize, buffer_);
        buffer_.clear();
        start_page_ = next_page_;
    }
    uint32_t next_page() const { return next_page_; }

  private:
    static constexpr size_t kFlushBytes = 1 << 20;
    File& file_;
    const FileHeader& header_;
    uint32_t next_page_;
    uint32_t start_page_;
    std::string buffer_;
};

struct Built {
    uint32_t page;
    std::string max_key;
};

// Splits `total` items into the fewest groups of at most `capacity`, evenly, so that no group
// at the end is left nearly empty.
std::vector<size_t> even_groups(size_t total, size_t capacity) {
    const size_t groups = total == 0 ? 1 : (total + capacity - 1) / capacity;
    std::vector<size_t> sizes(groups, total / groups);
    for (size_t i = 0; i < total % groups; ++i) ++sizes[i];
    return sizes;
}

uint32_t build_tree(BlockWriter& out, const TagBuild& tag, const NodeGeometry& g) {
    std::vector<Built> level;
    size_t at = 0;
    for (size_t size : even_groups(tag.entries.size(), g.leaf_capacity())) {
        Node leaf;
        for (size_t i = 0; i < size; ++i, ++at)
            leaf.items.push_back({tag.entries[at].second, tag.entries[at].first});
        std::string max_key = leaf.items.empty() ? std::string() : leaf.items.back().key;
        level.push_back({out.add(encode_node(leaf, g)), std::move(max_key)});
    }
    while (level.size() > 1) {
        std::vector<Built> parents;
        size_t child = 0;
        for (size_t size : even_groups(level.size(), g.interior_capacity() + 1)) {
            Node branch;
            branch.leaf = false;
            for (size_t i = 0; i + 1 < size; ++i, ++child)
                branch.items.push_back({level[child].page, level[child].max_key});
            branch.right = level[child].page;
            std::string max_key = level[child].max_key;
            ++child;
            parents.push_back({out.add(encode_node(branch, g)), std::move(max_key)});
        }
        level = std::move(parents);
    }
    return level.front().page;
}

}  // namespace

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
    BlockWriter out(file, page, header);
    for (auto& tag : tags) {
        const NodeGeometry g{header.block_bytes, tag.header.key_length, tag.header.item_length,
                             tag.header.max_keys};
        const uint32_t first = out.next_page();
        tag.header.root = build_tree(out, tag, g);
        tag.header.pages = out.next_page() - first + header.block_pages;
        tag.header.has_keys = !tag.entries.empty();
    }
    out.flush();
    header.page_count = out.next_page();
    header.free_head = 0;
    header.free_count = 0;

    for (auto& tag : tags) {
        std::string image = tag.header_image.empty()
                                ? encode_new_tag_header(tag.header, header.block_bytes, date)
                                : tag.header_image;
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
        for (size_t i = 0; i < tags.size(); ++i)
            put_u32(region, kTagTableOffset + i * header.tag_entry_length,
                    tags[i].entry.header_page);
        encode_file_header_counts(region, header, date);
    }
    file.write_at(0, region);
}

}  // namespace engine::mdx

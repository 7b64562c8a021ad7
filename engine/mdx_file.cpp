#include "engine/mdx_file.h"

#include <sys/stat.h>

#include <algorithm>

#include "engine/byte_order.h"
#include "engine/engine_error.h"

namespace engine::mdx {

namespace {
// 256 blocks of 1 KiB: enough for the paths of several cursors and the grid's window.
constexpr size_t kCachedBlocks = 256;
// Blocks the page count may run ahead of the file: what one change allocates, and more.
constexpr uint64_t kAllocationSlack = 64;

[[noreturn]] void header_corrupt(const std::filesystem::path& path, const std::string& reason) {
    throw EDBEngineError(ErrorCode::HeaderCorrupt, "Corrupt table/index header.",
                         {reason, file_context(path)});
}
}  // namespace

MdxFile::MdxFile(const std::filesystem::path& path, File file)
    : path_(path), file_(std::move(file)), cache_(kCachedBlocks) {
    read_headers();
}

void MdxFile::read_headers() {
    cache_.clear();
    std::string image(kHeaderBytes, '\0');
    if (file_.read_at(0, image.data(), image.size()) != image.size())
        header_corrupt(path_, "Index file is too short for its header.");
    auto decoded = decode_file_header(image);
    if (auto* e = std::get_if<Error>(&decoded)) header_corrupt(path_, e->reason);
    FileHeader header = std::get<FileHeader>(decoded);
    auto entries = decode_tag_table(image, header);
    if (auto* e = std::get_if<Error>(&entries)) header_corrupt(path_, e->reason);

    std::vector<Tag> tags;
    for (auto& entry : std::get<std::vector<TagEntry>>(entries)) {
        Tag tag;
        tag.header_image.assign(header.block_bytes, '\0');
        const size_t got = file_.read_at(uint64_t{entry.header_page} * kPageSize,
                                         tag.header_image.data(), tag.header_image.size());
        if (got < kPageSize) header_corrupt(path_, "Index tag " + entry.name + " is cut short.");
        auto th = decode_tag_header(tag.header_image, header.block_bytes);
        if (auto* e = std::get_if<Error>(&th))
            header_corrupt(path_, "Index tag " + entry.name + ": " + e->reason);
        tag.header = std::get<TagHeader>(th);
        tag.entry = std::move(entry);
        tag.geometry = {header.block_bytes, tag.header.key_length, tag.header.item_length,
                        tag.header.max_keys};
        tags.push_back(std::move(tag));
    }
    header_image_ = std::move(image);
    header_ = header;
    tags_ = std::move(tags);
    file_pages_ = (file_.size() + kPageSize - 1) / kPageSize;
}

uint32_t MdxFile::block_limit() const {
    // The header's page count may lie; the file's size does not.
    return static_cast<uint32_t>(std::min<uint64_t>(header_.page_count, file_pages_) /
                                 header_.block_pages) +
           1;
}

NodeRef MdxFile::node(size_t slot, uint32_t page) {
    const Tag& tag = tags_.at(slot);
    if (!valid_block_page(page, header_))
        corrupt("Tag " + tag.entry.name + ": page " + std::to_string(page) +
                " is outside the file or not on a block boundary.");
    BlockCache::Block block = cache_.find(page);
    if (!block) {
        std::string data(header_.block_bytes, '\0');
        if (file_.read_at(uint64_t{page} * kPageSize, data.data(), data.size()) != data.size())
            corrupt("Tag " + tag.entry.name + ": page " + std::to_string(page) +
                    " lies past the end of the file.");
        block = std::make_shared<const std::string>(std::move(data));
        cache_.put(page, block);
    }
    if (auto reason = NodeView::check(*block, tag.geometry))
        corrupt("Tag " + tag.entry.name + ": page " + std::to_string(page) + ": " + *reason + ".");
    NodeView view(*block, tag.geometry);
    return {std::move(block), view};
}

std::string MdxFile::read_run(uint32_t page, uint32_t blocks) {
    std::string data(size_t{blocks} * header_.block_bytes, '\0');
    read_run_into(page, blocks, data.data());
    return data;
}

void MdxFile::read_run_into(uint32_t page, uint32_t blocks, char* out) {
    const size_t size = size_t{blocks} * header_.block_bytes;
    if (file_.read_at(uint64_t{page} * kPageSize, out, size) != size)
        corrupt("Page " + std::to_string(page) + " lies past the end of the file.");
}

void MdxFile::reload() {
    read_headers();
}

bool MdxFile::replaced_on_disk() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return false;  // gone: keep what we have open
    const auto [dev, ino] = file_.identity();
    return st.st_dev != dev || st.st_ino != ino;
}

void MdxFile::reopen() {
    File fresh(path_, file_.writable() ? File::Mode::ReadWrite : File::Mode::ReadOnly);
    file_ = std::move(fresh);
    read_headers();
}

uint32_t MdxFile::allocate_block(size_t slot) {
    Tag& tag = tags_.at(slot);
    uint32_t page = 0;
    if (header_.free_head != 0 && valid_block_page(header_.free_head, header_)) {
        page = header_.free_head;
        std::string link = file_.read_exact(uint64_t{page} * kPageSize + 4, 4);
        uint32_t next = get_u32(link, 0);
        // A damaged free list is abandoned rather than followed: the blocks on it are lost
        // until the index is rebuilt, but no block gets two owners.
        if (next != 0 && (!valid_block_page(next, header_) || next == page)) next = 0;
        header_.free_head = next;
        header_.free_count = next == 0 ? 0 : header_.free_count > 0 ? header_.free_count - 1 : 0;
    } else {
        // A new block goes at the page count. A count far past the end of the file is damage
        // (a write cut short leaves it at most a few blocks ahead); following it would grow
        // the file by gigabytes.
        if (header_.page_count > file_pages_ + kAllocationSlack * header_.block_pages)
            corrupt("The page count (" + std::to_string(header_.page_count) +
                    ") runs far past the end of the file.");
        header_.free_head = 0;
        header_.free_count = 0;
        page = header_.page_count;
        if (uint64_t{page} + header_.block_pages > UINT32_MAX) corrupt("Index file is full.");
        header_.page_count += header_.block_pages;
    }
    tag.header.pages += header_.block_pages;
    return page;
}

void MdxFile::free_block(size_t slot, uint32_t page) {
    Tag& tag = tags_.at(slot);
    write_node(page, encode_free_block(header_.free_head, header_.block_bytes));
    header_.free_head = page;
    header_.free_count += 1;
    tag.header.pages =
        tag.header.pages >= header_.block_pages ? tag.header.pages - header_.block_pages : 0;
}

void MdxFile::write_node(uint32_t page, std::string image) {
    file_.write_at(uint64_t{page} * kPageSize, image);
    file_pages_ = std::max<uint64_t>(file_pages_, page + header_.block_pages);
    cache_.put(page, std::make_shared<const std::string>(std::move(image)));
}

void MdxFile::write_file_header() {
    encode_file_header_counts(header_image_, header_);
    // Only the first 48 bytes change; the tag table stays as it is.
    file_.write_at(0, std::string_view(header_image_).substr(0, 48));
}

void MdxFile::write_tag_header(size_t slot) {
    Tag& tag = tags_.at(slot);
    encode_tag_header_state(tag.header_image, tag.header);
    file_.write_at(uint64_t{tag.entry.header_page} * kPageSize,
                   std::string_view(tag.header_image).substr(0, kPageSize));
}

void MdxFile::corrupt(const std::string& reason) const {
    throw EDBEngineError(ErrorCode::IndexCorrupt, "Index is corrupt.",
                         {reason, file_context(path_)});
}

}  // namespace engine::mdx

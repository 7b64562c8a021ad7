#include "engine/mdx_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/engine_error.h"

namespace engine::mdx {

namespace {
// 256 blocks of 1 KiB: enough for the paths of several cursors and the grid's window.
constexpr size_t kCachedBlocks = 256;
// Blocks the page count may run ahead of the file: what one change allocates, and more.
constexpr uint64_t kAllocationSlack = 64;
// Free blocks written at once when many are freed side by side.
constexpr size_t kFreeRunBytes = 1 << 20;
// The header bytes a stamp holds: the file header's counts and free list; each tag header's
// root, page count, key shape and change counter.
constexpr size_t kStampedFileHeader = 48;
constexpr size_t kStampedTagHeader = 24;

[[noreturn]] void header_corrupt(const std::filesystem::path& path, const std::string& reason) {
    throw EDBEngineError(ErrorCode::HeaderCorrupt, {reason, file_context(path)});
}
}  // namespace

MdxFile::MdxFile(const std::filesystem::path& path, File file)
    : path_(path), file_(std::move(file)), cache_(kCachedBlocks) {
    read_headers();
}

void MdxFile::read_headers() {
    cache_.clear();
    // The file's size and time before its bytes: a write between the two shows at the next
    // comparison.
    const struct stat status = file_.status();
    std::string image(kHeaderBytes, '\0');
    if (file_.read_at(0, image.data(), image.size()) != image.size())
        header_corrupt(path_, "Index file is too short for its header.");
    auto decoded = decode_file_header(image);
    if (auto* e = std::get_if<DecodeError>(&decoded)) header_corrupt(path_, e->reason);
    FileHeader header = std::get<FileHeader>(decoded);
    auto entries = decode_tag_table(image, header);
    if (auto* e = std::get_if<DecodeError>(&entries)) header_corrupt(path_, e->reason);

    std::vector<Tag> tags;
    for (auto& entry : std::get<std::vector<TagEntry>>(entries)) {
        Tag tag;
        tag.header_image.assign(header.block_bytes, '\0');
        const size_t got = file_.read_at(uint64_t{entry.header_page} * kPageSize,
                                         tag.header_image.data(), tag.header_image.size());
        if (got < kPageSize) header_corrupt(path_, "Index tag " + entry.name + " is cut short.");
        auto th = decode_tag_header(tag.header_image, header.block_bytes);
        if (auto* e = std::get_if<DecodeError>(&th))
            header_corrupt(path_, "Index tag " + entry.name + ": " + e->reason);
        tag.header = std::get<TagHeader>(th);
        tag.entry = std::move(entry);
        tag.geometry = {header.block_bytes, tag.header.key_length, tag.header.item_length,
                        tag.header.max_keys};
        tags.push_back(std::move(tag));
    }
    stamp_.bytes = image.substr(0, kStampedFileHeader);
    for (const Tag& tag : tags) stamp_.bytes += tag.header_image.substr(0, kStampedTagHeader);
    stamp_.size = status.st_size;
    stamp_.changed = int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
    header_image_ = std::move(image);
    header_ = header;
    tags_ = std::move(tags);
    file_pages_ = (uint64_t(status.st_size) + kPageSize - 1) / kPageSize;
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

DiskStamp MdxFile::stamp_on_disk() const {
    DiskStamp stamp;
    const struct stat status = file_.status();
    stamp.size = status.st_size;
    stamp.changed = int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
    stamp.bytes.resize(kStampedFileHeader + tags_.size() * kStampedTagHeader);
    char* out = stamp.bytes.data();
    // Bytes a file cut short no longer has read as zeros: the stamp differs all the same.
    file_.read_at(0, out, kStampedFileHeader);
    out += kStampedFileHeader;
    for (const Tag& tag : tags_) {
        file_.read_at(uint64_t{tag.entry.header_page} * kPageSize, out, kStampedTagHeader);
        out += kStampedTagHeader;
    }
    return stamp;
}

std::optional<std::string> MdxFile::not_free(uint32_t page) {
    if (auto why = outside_or_owned(page)) return why;
    std::string block(header_.block_bytes, '\0');
    if (file_.read_at(uint64_t{page} * kPageSize, block.data(), block.size()) != block.size())
        return "page " + std::to_string(page) + " lies past the end of the file";
    return not_free(page, block);
}

std::optional<std::string> MdxFile::outside_or_owned(uint32_t page) const {
    if (!valid_block_page(page, header_) || uint64_t{page} + header_.block_pages > file_pages_)
        return "page " + std::to_string(page) + " lies outside the file";
    for (const Tag& tag : tags_)
        if (page == tag.entry.header_page || page == tag.header.root)
            return "page " + std::to_string(page) + " belongs to tag " + tag.entry.name;
    return std::nullopt;
}

std::optional<std::string> MdxFile::not_free(uint32_t page, std::string_view block) const {
    // A freed block is zero but for its link to the next one (bytes 4-7).
    static const std::string zeros(kMaxBlockBytes, '\0');
    const bool zero = block.size() >= 8 && block.size() <= zeros.size() &&
                      std::memcmp(block.data(), zeros.data(), 4) == 0 &&
                      std::memcmp(block.data() + 8, zeros.data(), block.size() - 8) == 0;
    if (!zero) return "page " + std::to_string(page) + " is still in use";
    return std::nullopt;
}

std::optional<std::string> MdxFile::free_list_problem() {
    // The blocks next to be taken are looked at now; the others each when it is taken
    // (allocate_block), since a batch leaves a list as long as the old tree was, and reading all
    // of it would make opening a large table slow.
    uint32_t steps = 0;
    for (uint32_t page = header_.free_head; page != 0 && steps < kFreeBlocksCheckedAtOpen;
         ++steps) {
        if (auto why = not_free(page)) return "the free list is damaged: " + *why;
        const uint32_t next = get_u32(file_.read_exact(uint64_t{page} * kPageSize + 4, 4), 0);
        if (next == page) return "the free list runs in a loop";
        page = next;
    }
    return std::nullopt;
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
    damage_.reset();  // a rebuilt index starts sound
    read_headers();
}

MdxFile::HeaderState MdxFile::header_state() const {
    HeaderState state{header_, header_image_, {}, file_pages_};
    for (const Tag& tag : tags_) state.tags.push_back(tag.header);
    return state;
}

void MdxFile::restore(const HeaderState& state) {
    header_ = state.header;
    header_image_ = state.header_image;
    for (size_t i = 0; i < tags_.size() && i < state.tags.size(); ++i) {
        tags_[i].header = state.tags[i];
        encode_tag_header_state(tags_[i].header_image, tags_[i].header);
    }
    file_pages_ = state.file_pages;
    cache_.clear();
}

std::string MdxFile::read_block(uint32_t page) {
    std::string block(header_.block_bytes, '\0');
    block.resize(file_.read_at(uint64_t{page} * kPageSize, block.data(), block.size()));
    return block;
}

uint32_t MdxFile::allocate_block(size_t slot) {
    Tag& tag = tags_.at(slot);
    uint32_t page = 0;
    if (header_.free_head != 0) {
        page = header_.free_head;
        // A block is reused only when it really is free: one that is still in the tree would
        // get two owners, and every later write would spread the damage.
        if (auto why = not_free(page)) corrupt("The free list is damaged: " + *why + ".");
        std::string link = file_.read_exact(uint64_t{page} * kPageSize + 4, 4);
        uint32_t next = get_u32(link, 0);
        if (next != 0 && (!valid_block_page(next, header_) || next == page))
            corrupt("The free list is damaged: page " + std::to_string(page) + " links to page " +
                    std::to_string(next) + ".");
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

void MdxFile::adopt_blocks(uint32_t end_page) {
    if (end_page <= header_.page_count) return;
    header_.page_count = end_page;
    file_pages_ = std::max<uint64_t>(file_pages_, end_page);
}

void MdxFile::free_blocks(std::vector<uint32_t> pages) {
    if (pages.empty()) return;
    std::sort(pages.begin(), pages.end());
    const uint32_t step = header_.block_pages;
    // Ascending, each linking to the next; the last to the list as it was.
    std::string run;
    uint32_t run_start = pages.front();
    for (size_t i = 0; i < pages.size(); ++i) {
        const uint32_t next = i + 1 < pages.size() ? pages[i + 1] : header_.free_head;
        run += encode_free_block(next, header_.block_bytes);
        const bool run_ends =
            i + 1 == pages.size() || pages[i + 1] != pages[i] + step || run.size() >= kFreeRunBytes;
        if (!run_ends) continue;
        file_.write_at(uint64_t{run_start} * kPageSize, run);
        run.clear();
        if (i + 1 < pages.size()) run_start = pages[i + 1];
    }
    header_.free_head = pages.front();
    header_.free_count += static_cast<uint32_t>(pages.size());
    cache_.clear();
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

void MdxFile::announce_change() {
    for (size_t slot = 0; slot < tags_.size(); ++slot) {
        bump_change_counter(tags_[slot].header);
        write_tag_header(slot);
    }
    sync();
}

void MdxFile::corrupt(const std::string& reason) {
    if (!damage_ && reads_judged_) damage_ = reason;
    throw EDBEngineError(ErrorCode::IndexCorrupt, {reason, file_context(path_)});
}

}  // namespace engine::mdx

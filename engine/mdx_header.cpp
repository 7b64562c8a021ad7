/*
 * Reads and writes the fixed start of an index file: the header region (pages 0-3) with its tag
 * table, and the header block of each tag. The decoders check that lengths, counts and page
 * numbers are consistent and return a DecodeError with a reason, so that later code can index the
 * bytes at fixed offsets without further checks. decode_tag_table expects a FileHeader that
 * decode_file_header has already accepted, because its loop bounds come from that header's checks.
 * The encode_*_counts and encode_*_state functions patch only the fields that change into an
 * existing image, while the encode_new_* functions build zero-filled images from scratch.
 */
#include "engine/mdx_header.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/dbf_header.h"

namespace engine::mdx {

namespace {

// Returns at most max bytes from offset at, cut at the first NUL. When there is no NUL, find
// returns npos and the whole clamped slice is kept. The offset at must not exceed b.size(), or
// substr throws.
std::string upto_nul(std::string_view b, size_t at, size_t max) {
    std::string_view s = b.substr(at, max);
    return std::string(s.substr(0, s.find('\0')));
}

}  // namespace

Decoded<FileHeader> decode_file_header(std::string_view b) {
    // The size is checked first so that every fixed offset read below, up to byte 2047, lies
    // inside b.
    if (b.size() < kHeaderBytes) return DecodeError{"Index file is too short for its header."};
    FileHeader h;
    h.version = static_cast<uint8_t>(b[0]);
    if (h.version == 3) return DecodeError{"dBASE 7 index files are not supported."};
    if (h.version != kVersion) return DecodeError{"Not a dBASE IV index file (bad version byte)."};
    h.block_pages = get_u16(b, 20);
    h.block_bytes = get_u16(b, 22);
    h.tag_entry_length = static_cast<uint8_t>(b[26]);
    h.tags_used = get_u16(b, 28);
    h.language_driver = static_cast<uint8_t>(b[31]);
    h.page_count = get_u32(b, kPageCountOffset);
    h.free_head = get_u32(b, kFreeHeadOffset);
    h.free_count = get_u32(b, kFreeCountOffset);
    // The block size must be a whole number of pages and agree with block_bytes. For example,
    // block_pages 2 requires block_bytes 1024. The 32768 cap limits block_pages to 64, and the
    // non-zero check protects the modulo in valid_block_page.
    if (h.block_pages == 0 || uint32_t{h.block_pages} * kPageSize != h.block_bytes ||
        h.block_bytes > kMaxBlockBytes)
        return DecodeError{"Index block size is invalid."};
    // Each entry is read up to byte at+20, so an entry needs at least 21 bytes.
    if (h.tag_entry_length < 21 || h.tag_entry_length > 64)
        return DecodeError{"Index tag table entry length is invalid."};
    // All used entries must end by byte 2048. With 32-byte entries, 544 + 47*32 = 2048 exactly.
    // With 64-byte entries only 23 fit.
    if (h.tags_used > kMaxTags ||
        kTagTableOffset + size_t{h.tags_used} * h.tag_entry_length > kHeaderBytes)
        return DecodeError{"Index tag count is invalid."};
    // The header pages themselves must be counted, because valid_block_page subtracts kHeaderPages
    // from page numbers.
    if (h.page_count < kHeaderPages) return DecodeError{"Index page count is invalid."};
    return h;
}

Decoded<std::vector<TagEntry>> decode_tag_table(std::string_view b, const FileHeader& header) {
    std::vector<TagEntry> tags;
    for (size_t i = 0; i < header.tags_used; ++i) {
        const size_t at = kTagTableOffset + i * header.tag_entry_length;
        TagEntry t;
        t.header_page = get_u32(b, at);
        // The name field spans bytes 4-14 of the entry, and trailing space padding is trimmed off
        // below. A name that is empty after trimming is rejected.
        t.name = upto_nul(b, at + 4, 11);
        while (!t.name.empty() && t.name.back() == ' ') t.name.pop_back();
        t.key_format = static_cast<uint8_t>(b[at + 15]);
        t.key_type = b[at + 20];
        if (t.name.empty())
            return DecodeError{"Index tag " + std::to_string(i + 1) + " has no name."};
        // The tag's header page must start a block that lies wholly inside page_count.
        if (!valid_block_page(t.header_page, header))
            return DecodeError{"Index tag " + t.name + " has its header outside the file."};
        tags.push_back(std::move(t));
    }
    return tags;
}

uint16_t max_keys_for(size_t block_bytes, uint16_t item_length) {
    // The 12 spare bytes are counted outside the items. For example, a 1024-byte block with
    // 16-byte items gives (1024-12)/16 = 63 keys.
    return static_cast<uint16_t>((block_bytes - 12) / item_length);
}

uint16_t item_length_for(uint16_t key_length) {
    // Adds the 4-byte pointer and rounds up to a multiple of 4. Key length 10 gives 14, which
    // rounds to 16, and key length 12 gives exactly 16.
    return static_cast<uint16_t>((key_length + 4 + 3) / 4 * 4);
}

Decoded<TagHeader> decode_tag_header(std::string_view b, size_t block_bytes) {
    if (b.size() < kPageSize) return DecodeError{"Index tag header is cut short."};
    TagHeader h;
    h.root = get_u32(b, kTagRootOffset);
    h.pages = get_u32(b, kTagPagesOffset);
    h.key_format = static_cast<uint8_t>(b[8]);
    h.key_type = b[9];
    h.language_driver = static_cast<uint8_t>(b[11]);
    h.key_length = get_u16(b, 12);
    h.max_keys = get_u16(b, 14);
    h.item_length = get_u16(b, 18);
    h.change_counter = static_cast<uint8_t>(b[kTagCounterOffset]);
    h.change_rounds = get_u16(b, kTagCounterRoundsOffset);
    // A tag is unique when either the 0x40 format bit or byte 23 says so.
    h.unique = (h.key_format & 0x40) != 0 || b[23] == 0x01;
    h.descending = (h.key_format & 0x08) != 0;
    h.has_filter = b[245] != 0;
    h.has_keys = b[kTagHasKeysOffset] != 0;
    // The expression occupies bytes 24-243. The encoder writes at most 219 of those bytes, so a
    // stored expression always ends with a NUL.
    h.expression = upto_nul(b, 24, 220);
    if (h.key_length == 0 || h.key_length > kMaxKeyLength)
        return DecodeError{"Index key length is invalid."};
    if (h.item_length < h.key_length + 4 || h.item_length > block_bytes)
        return DecodeError{"Index key item length is invalid."};
    // A node must hold at least two keys, and max_keys items plus the count and the
    // reserved word must fit into a block.
    if (h.max_keys < 2 || 8 + size_t{h.max_keys} * h.item_length > block_bytes)
        return DecodeError{"Index keys per node is invalid."};
    return h;
}

// Only these fields and the date are overwritten, so every other byte of the image is kept as it
// was read.
void encode_file_header_counts(std::string& image, const FileHeader& header,
                               std::string_view date) {
    put_u32(image, kPageCountOffset, header.page_count);
    put_u32(image, kFreeHeadOffset, header.free_head);
    put_u32(image, kFreeCountOffset, header.free_count);
    image.replace(kUpdateDateOffset, 3, date_or_today(date));
}

// The change counter is incremented by bump_change_counter beforehand. This function only stores
// the counter and the other fields that change with the tree, leaving the rest of the block as
// read.
void encode_tag_header_state(std::string& image, const TagHeader& header) {
    put_u32(image, kTagRootOffset, header.root);
    put_u32(image, kTagPagesOffset, header.pages);
    image[kTagCounterOffset] = static_cast<char>(header.change_counter);
    put_u16(image, kTagCounterRoundsOffset, header.change_rounds);
    image[kTagHasKeysOffset] = header.has_keys ? 1 : 0;
}

std::string encode_new_file_header(const FileHeader& header, std::string_view table_name,
                                   const std::vector<TagEntry>& tags, std::string_view date) {
    // Every reserved byte starts as zero. Tag entries use the fixed 32-byte stride, whatever
    // header.tag_entry_length holds.
    std::string b(kHeaderBytes, '\0');
    b[0] = static_cast<char>(header.version);
    b.replace(1, 3, date_or_today(date));
    b.replace(4, std::min<size_t>(table_name.size(), 16), table_name.substr(0, 16));
    put_u16(b, 20, header.block_pages);
    put_u16(b, 22, header.block_bytes);
    b[24] = 0x01;  // production index
    b[25] = 0x30;  // tag-table slots
    b[26] = static_cast<char>(kTagEntryLength);
    put_u16(b, 28, static_cast<uint16_t>(tags.size()));
    b[31] = static_cast<char>(header.language_driver);
    // Uses the same routine as later updates, so a new file and an updated file carry these bytes
    // in the same form.
    encode_file_header_counts(b, header, date);
    b[529] = 0x01;  // every dBASE-family writer sets it
    for (size_t i = 0; i < tags.size(); ++i) {
        const size_t at = kTagTableOffset + i * kTagEntryLength;
        put_u32(b, at, tags[i].header_page);
        // At most 10 name bytes are written, so byte 14 of the entry stays NUL.
        b.replace(at + 4, std::min<size_t>(tags[i].name.size(), 10), tags[i].name.substr(0, 10));
        b[at + 15] = static_cast<char>(tags[i].key_format);
        // Tag-name tree: a plain binary search tree over the names, the first tag at its
        // root, each later one inserted by comparison. Links are 1-based slot numbers.
        size_t parent = 0;
        // Slot 0 is the root of the tree, so it gets no parent and no link.
        while (i > 0) {
            const size_t parent_at = kTagTableOffset + parent * kTagEntryLength;
            const size_t link = parent_at + (tags[i].name < tags[parent].name ? 16 : 17);
            if (b[link] == 0) {
                b[link] = static_cast<char>(i + 1);
                b[at + 18] = static_cast<char>(parent + 1);
                break;
            }
            // Follows the occupied link one level down and compares again.
            parent = static_cast<uint8_t>(b[link]) - 1;
        }
        b[at + 19] = 0x02;  // constant in every writer
        b[at + 20] = tags[i].key_type;
    }
    return b;
}

std::string encode_new_tag_header(const TagHeader& h, size_t block_bytes, std::string_view date) {
    // The block is zero-filled, so change_rounds and all unused fields start at 0.
    std::string b(block_bytes, '\0');
    put_u32(b, kTagRootOffset, h.root);
    put_u32(b, kTagPagesOffset, h.pages);
    b[8] = static_cast<char>(h.key_format);
    b[9] = h.key_type;
    b[11] = static_cast<char>(h.language_driver);
    put_u16(b, 12, h.key_length);
    put_u16(b, 14, h.max_keys);
    put_u16(b, 16, h.key_type == 'D' ? 1 : 0);
    put_u16(b, 18, h.item_length);
    b[kTagCounterOffset] = static_cast<char>(h.change_counter);
    b[23] = h.unique ? 0x01 : 0x00;
    b.replace(24, std::min<size_t>(h.expression.size(), 219), h.expression.substr(0, 219));
    b[kTagHasKeysOffset] = h.has_keys ? 1 : 0;
    b.replace(kTagDateOffset, 3, date_or_today(date));
    return b;
}

// A valid page is at least 4, lies on the block grid counted from page 4, and its whole block ends
// by page_count. With block_pages 2 and page_count 10, pages 4, 6 and 8 pass, page 5 is off the
// grid, and page 10 is past the end. The 64-bit sum cannot wrap.
bool valid_block_page(uint32_t page, const FileHeader& header) {
    return page >= kHeaderPages && (page - kHeaderPages) % header.block_pages == 0 &&
           uint64_t{page} + header.block_pages <= header.page_count;
}

}  // namespace engine::mdx

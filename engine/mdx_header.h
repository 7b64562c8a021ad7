#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/decode_error.h"

namespace engine {

// On-disk shapes of a dBASE IV production index (.mdx, version 2): the file header, the tag
// table that follows it, and one tag's header block. Decoders check lengths and ranges and
// return a reason instead of trusting the bytes; encoders write into an existing image so that
// bytes this engine does not interpret are kept as they were.
namespace mdx {

constexpr uint32_t kPageSize = 512;   // every pointer in the file counts 512-byte pages
constexpr uint32_t kHeaderPages = 4;  // file header + tag table fill pages 0-3
constexpr size_t kHeaderBytes = kPageSize * kHeaderPages;
constexpr size_t kTagTableOffset = 544;   // first tag-table entry
constexpr size_t kTagEntryLength = 32;    // entry stride of version 2 files
constexpr size_t kMaxTags = 47;           // entries that fit before byte 2048
constexpr uint8_t kVersion = 2;           // dBASE IV/5 index; 3 would be dBASE 7
constexpr uint16_t kBlockPages = 2;       // what dBASE writes: 1024-byte blocks
constexpr size_t kMaxBlockBytes = 32768;  // larger blocks are taken as corruption
constexpr size_t kMaxKeyLength = 100;     // dBASE's limit for a character key

// File header, bytes 0-47 of page 0.
struct FileHeader {
    uint8_t version = kVersion;
    uint16_t block_pages = kBlockPages;
    uint16_t block_bytes = kBlockPages * kPageSize;
    uint8_t tag_entry_length = kTagEntryLength;
    uint16_t tags_used = 0;
    uint8_t language_driver = 0;
    uint32_t page_count = 0;  // pages in the file; the next new block starts here
    uint32_t free_head = 0;   // first block of the free list, 0 = none
    uint32_t free_count = 0;  // blocks on the free list
};
// Offsets inside the file header.
constexpr size_t kPageCountOffset = 32;
constexpr size_t kFreeHeadOffset = 36;
constexpr size_t kFreeCountOffset = 40;
constexpr size_t kUpdateDateOffset = 44;

// One tag-table entry.
struct TagEntry {
    uint32_t header_page = 0;
    std::string name;  // as stored, up to the first NUL
    uint8_t key_format = 0x10;
    char key_type = 'C';
};

// The first bytes of a tag's header block.
struct TagHeader {
    uint32_t root = 0;          // root node page
    uint32_t pages = 0;         // pages the tag owns (kept for other readers)
    uint8_t key_format = 0x10;  // 0x10 plain field key, +0x40 unique, +0x08 descending
    char key_type = 'C';
    uint8_t language_driver = 0;
    uint16_t key_length = 0;
    uint16_t max_keys = 0;
    uint16_t item_length = 0;    // pointer + key, rounded up to 4 bytes
    uint8_t change_counter = 0;  // bumped after every change, so others notice
    // Rounds of the change counter (reserved bytes 21-22, which other programs leave alone):
    // one byte comes round to the same value after 256 changes, and a reader of ours that
    // compares the tag header would take the index for unchanged.
    uint16_t change_rounds = 0;
    bool unique = false;
    bool descending = false;
    bool has_filter = false;
    bool has_keys = false;
    std::string expression;
};
constexpr size_t kTagRootOffset = 0;
constexpr size_t kTagPagesOffset = 4;
constexpr size_t kTagCounterOffset = 20;
constexpr size_t kTagCounterRoundsOffset = 21;

// Adds one to the tag's change counter, and a round when it comes round to 0.
inline void bump_change_counter(TagHeader& header) {
    header.change_counter = static_cast<uint8_t>(header.change_counter + 1);
    if (header.change_counter == 0)
        header.change_rounds = static_cast<uint16_t>(header.change_rounds + 1);
}
constexpr size_t kTagHasKeysOffset = 246;
constexpr size_t kTagDateOffset = 257;

// Decodes the file header and the tag table from the file's first kHeaderBytes bytes.
Decoded<FileHeader> decode_file_header(std::string_view bytes);
Decoded<std::vector<TagEntry>> decode_tag_table(std::string_view bytes, const FileHeader& header);
// Decodes a tag header block and checks that its geometry fits a block of block_bytes.
Decoded<TagHeader> decode_tag_header(std::string_view block, size_t block_bytes);

// Writes the fields of `header` that change while keys are maintained (page count, free list)
// into a file-header image, plus the update date (3 bytes; empty for today).
void encode_file_header_counts(std::string& image, const FileHeader& header,
                               std::string_view date = {});
// Writes the changing fields of a tag header (root, pages, counter, has-keys) into its image.
void encode_tag_header_state(std::string& image, const TagHeader& header);

// A complete new header region (pages 0-3) and tag header blocks, for building a new file.
std::string encode_new_file_header(const FileHeader& header, std::string_view table_name,
                                   const std::vector<TagEntry>& tags, std::string_view date = {});
std::string encode_new_tag_header(const TagHeader& header, size_t block_bytes,
                                  std::string_view date = {});

// The most keys a node of block_bytes holds with items of item_length: 12 bytes stay free for
// the count, the reserved word and the leaf marker after a full leaf (dBASE's formula).
uint16_t max_keys_for(size_t block_bytes, uint16_t item_length);
uint16_t item_length_for(uint16_t key_length);

// True when `page` can be the first page of a block in a file of page_count pages.
bool valid_block_page(uint32_t page, const FileHeader& header);

}  // namespace mdx
}  // namespace engine

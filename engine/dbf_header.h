#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/decode_error.h"
#include "engine/field_info.h"

namespace engine {

// The on-disk shape of a dBASE III+/IV table header: the 32-byte file header and the field
// descriptors that follow it. Decoding checks every length against the file before trusting it.
struct DbfHeader {
    static constexpr size_t kFileHeaderSize = 32;   // fixed part before the descriptors
    static constexpr size_t kDescriptorSize = 32;   // one field descriptor
    static constexpr char kHeaderEnd = 0x0D;        // follows the last descriptor
    static constexpr char kEndOfFile = 0x1A;        // follows the last record
    static constexpr uint8_t kVersionDbase = 0x03;  // dBASE III+/IV table without memo
    static constexpr uint8_t kLdidCp1250 = 0xC8;    // language driver mark of code page 1250
    static constexpr size_t kCountOffset = 4;       // record count, uint32
    static constexpr size_t kDateOffset = 1;        // last update YY MM DD
    static constexpr size_t kTransactionFlag = 14;  // dBASE IV incomplete transaction
    static constexpr size_t kEncryptionFlag = 15;   // dBASE IV encrypted table
    static constexpr size_t kProductionIndexFlag = 28;
    static constexpr size_t kLanguageDriver = 29;

    uint8_t version = kVersionDbase;
    uint32_t record_count = 0;
    uint16_t header_length = 0;
    uint16_t record_length = 0;
    bool incomplete_transaction = false;
    bool has_production_index = false;
    uint8_t language_driver = kLdidCp1250;
    std::vector<FieldInfo> fields;

    // Records the file actually holds, whatever the count says.
    uint32_t records_in_file(uint64_t file_size) const;
    uint64_t record_offset(uint32_t recno) const {
        return header_length + uint64_t{recno - 1} * record_length;
    }
};

// Decodes the header from the first bytes of a table file of `file_size` bytes. `bytes` holds at
// least the whole header when the file has one (fewer bytes make it an error).
// Returns the reason when the bytes are not a table this engine can read.
Decoded<DbfHeader> decode_dbf_header(std::string_view bytes, uint64_t file_size);

// Encodes a new table's header (descriptors and terminator included) for `fields`, whose
// offsets are worked out here. Sets header_length and record_length in `header`. `date` is the
// last-update date to write (3 bytes), empty for today.
std::string encode_dbf_header(DbfHeader& header, std::string_view date = {});

// The date bytes (YY MM DD, year - 1900) of today.
std::string dbf_date_today();
// `date` when it holds a date, else today's.
std::string date_or_today(std::string_view date);
// Date bytes for a calendar date (year 1900-2155).
std::string dbf_date(int year, int month, int day);

// True when the language driver byte means code page 1250 text.
bool is_cp1250_language_driver(uint8_t ldid);

}  // namespace engine

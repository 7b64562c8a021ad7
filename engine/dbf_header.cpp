/*
 * Reads and writes the fixed table header and its field descriptors. decode_dbf_header checks the
 * version byte, the encryption flag and the lengths against both the given bytes and the file
 * size. It then walks the 32-byte descriptors up to the terminator, laying fields side by side
 * after the one-byte delete flag. encode_dbf_header goes the other way: it recomputes the offsets
 * and both lengths from the fields before writing them out. The date helpers produce the three YY
 * MM DD bytes that the header stores at offset 1.
 */
#include "engine/dbf_header.h"

#include <cstring>
#include <ctime>

#include "base/ascii.h"

#include "engine/byte_order.h"

namespace engine {

namespace {

// These are the only type letters a descriptor may carry; any other byte rejects the header.
bool valid_field_type(char type) {
    return type == 'C' || type == 'N' || type == 'F' || type == 'D' || type == 'L' || type == 'M';
}

std::string hex_byte(uint8_t value) {
    return "0x" + base::ascii::hex_byte(value);
}

}  // namespace

uint32_t DbfHeader::records_in_file(uint64_t file_size) const {
    // The result is zero when the file ends inside the header, or when records have no width,
    // which also keeps the division safe. For example, a 1000-byte file with a 97-byte header and
    // 50-byte records holds 903 / 50 = 18 whole records, and the partial tail is ignored.
    if (file_size <= header_length || record_length == 0) return 0;
    const uint64_t records = (file_size - header_length) / record_length;
    return records > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(records);
}

bool is_cp1250_language_driver(uint8_t ldid) {
    // 0x00: none declared (this data is 1250); 0x57: the ANSI driver on a Central European
    // system; 0xC8: the Eastern European Windows mark.
    return ldid == 0x00 || ldid == 0x57 || ldid == DbfHeader::kLdidCp1250;
}

Decoded<DbfHeader> decode_dbf_header(std::string_view bytes, uint64_t file_size) {
    // The buffer and the file must both hold the 32-byte fixed part before any fixed offset below
    // is read.
    if (bytes.size() < DbfHeader::kFileHeaderSize || file_size < DbfHeader::kFileHeaderSize)
        return DecodeError{"File is too short for a table header."};
    DbfHeader h;
    h.version = static_cast<uint8_t>(bytes[0]);
    // Bits 0-2 give the layout; 4 is dBASE 7 (another header layout), FoxPro variants differ.
    if ((h.version & 0x07) != 3 || h.version == 0x30 || h.version == 0x31 || h.version == 0xF5 ||
        h.version == 0xFB)
        return DecodeError{"Not a dBASE III+/IV table (version byte " + hex_byte(h.version) + ")."};
    // A nonzero encryption byte rejects the table before any field is looked at.
    if (bytes[DbfHeader::kEncryptionFlag] != 0) return DecodeError{"Table is encrypted."};
    h.record_count = get_u32(bytes, DbfHeader::kCountOffset);
    h.header_length = get_u16(bytes, 8);
    h.record_length = get_u16(bytes, 10);
    h.incomplete_transaction = bytes[DbfHeader::kTransactionFlag] != 0;
    h.has_production_index = bytes[DbfHeader::kProductionIndexFlag] != 0;
    h.language_driver = static_cast<uint8_t>(bytes[DbfHeader::kLanguageDriver]);

    // The smallest usable header is the fixed part, one descriptor and the terminator: 32 + 32 + 1
    // = 65 bytes.
    if (h.header_length < DbfHeader::kFileHeaderSize + DbfHeader::kDescriptorSize + 1)
        return DecodeError{"Header length is too small."};
    // Checking against both the file and `bytes` keeps every descriptor read below inside the
    // buffer.
    if (h.header_length > file_size || h.header_length > bytes.size())
        return DecodeError{"Header length runs past the end of the file."};
    // Byte 0 is the delete flag, so a record needs at least one more byte for a field.
    if (h.record_length < 2) return DecodeError{"Record length is too small."};

    // This counts the descriptor slots that fit before the terminator byte; a 97-byte header gives
    // (97 - 32 - 1) / 32 = 2.
    const size_t max_fields =
        (h.header_length - DbfHeader::kFileHeaderSize - 1) / DbfHeader::kDescriptorSize;
    // Fields start at 1 because byte 0 of each record is the delete flag.
    uint32_t offset = 1;
    for (size_t i = 0; i < max_fields; ++i) {
        const size_t at = DbfHeader::kFileHeaderSize + i * DbfHeader::kDescriptorSize;
        // The terminator may come before all max_fields slots are used, and the bytes after it are
        // not read.
        if (bytes[at] == DbfHeader::kHeaderEnd) break;
        std::string_view d = bytes.substr(at, DbfHeader::kDescriptorSize);
        FieldInfo f;
        // The name takes up to 11 bytes and is cut at the first NUL.
        f.name.assign(d.data(), strnlen(d.data(), 11));
        f.type = d[11];
        f.length = static_cast<uint8_t>(d[16]);
        f.decimals = static_cast<uint8_t>(d[17]);
        if (f.name.empty()) return DecodeError{"Field " + std::to_string(i + 1) + " has no name."};
        for (char c : f.name)
            if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) > 0x7E)
                return DecodeError{"Field " + std::to_string(i + 1) +
                                   " has a name that is not plain ASCII."};
        if (!valid_field_type(f.type))
            return DecodeError{"Field " + f.name + " has an unknown type."};
        if (f.length == 0) return DecodeError{"Field " + f.name + " has no width."};
        // Offsets are summed in 32 bits, so fields wider than the record are caught before the
        // uint16 cast.
        if (offset + f.length > h.record_length)
            return DecodeError{"Fields are longer than the record length."};
        f.offset = static_cast<uint16_t>(offset);
        offset += f.length;
        h.fields.push_back(std::move(f));
    }
    if (h.fields.empty()) return DecodeError{"Table has no fields."};
    // Fields must fill the record exactly: fields of widths 10 and 5 require a record length of 1
    // + 10 + 5 = 16.
    if (offset != h.record_length) return DecodeError{"Record length does not match the fields."};
    return h;
}

std::string dbf_date_today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year already counts years from 1900, so it is stored as the year byte unchanged.
    return {static_cast<char>(local.tm_year), static_cast<char>(local.tm_mon + 1),
            static_cast<char>(local.tm_mday)};
}

std::string date_or_today(std::string_view date) {
    // Any length other than 3 counts as no date, so an empty view means today.
    return date.size() == 3 ? std::string(date) : dbf_date_today();
}

std::string dbf_date(int year, int month, int day) {
    return {static_cast<char>(year - 1900), static_cast<char>(month), static_cast<char>(day)};
}

std::string encode_dbf_header(DbfHeader& header, std::string_view date) {
    // Offsets are recomputed here, so whatever the caller left in each f.offset is overwritten.
    uint32_t offset = 1;
    for (auto& f : header.fields) {
        f.offset = static_cast<uint16_t>(offset);
        offset += f.length;
    }
    header.record_length = static_cast<uint16_t>(offset);
    // The header is the fixed part, one descriptor per field and the terminator; two fields give
    // 32 + 64 + 1 = 97.
    header.header_length = static_cast<uint16_t>(
        DbfHeader::kFileHeaderSize + DbfHeader::kDescriptorSize * header.fields.size() + 1);
    // The header is zero-filled, so every byte not set below, such as the transaction and
    // encryption flags, is written as 0.
    std::string out(header.header_length, '\0');
    out[0] = static_cast<char>(header.version);
    out.replace(DbfHeader::kDateOffset, 3, date_or_today(date));
    put_u32(out, DbfHeader::kCountOffset, header.record_count);
    put_u16(out, 8, header.header_length);
    put_u16(out, 10, header.record_length);
    out[DbfHeader::kProductionIndexFlag] = header.has_production_index ? 1 : 0;
    out[DbfHeader::kLanguageDriver] = static_cast<char>(header.language_driver);
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const FieldInfo& f = header.fields[i];
        const size_t at = DbfHeader::kFileHeaderSize + i * DbfHeader::kDescriptorSize;
        // Names are written at most 10 bytes long, so the zero fill leaves the 11th byte NUL for
        // the strnlen in decoding.
        out.replace(at, std::min<size_t>(f.name.size(), 10), f.name.substr(0, 10));
        out[at + 11] = f.type;
        out[at + 16] = static_cast<char>(f.length);
        out[at + 17] = static_cast<char>(f.decimals);
    }
    // The terminator takes the last header byte, right after the last descriptor.
    out[header.header_length - 1] = DbfHeader::kHeaderEnd;
    return out;
}

}  // namespace engine

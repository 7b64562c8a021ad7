/*
 * Reads and writes record bytes in place through the shared File, locating each record with the
 * header's record_offset. Appends set the live flag in byte 0 and put the end-of-file mark after
 * the data in the same write. The count field is bytes 1-7, the date and the count together, so
 * saving, restoring and rewriting it each take one call.
 */
#include "engine/dbf_records.h"

#include "engine/byte_order.h"

namespace engine {

namespace {
constexpr size_t kCountFieldBytes = 7;  // YY MM DD + uint32 count
}

uint32_t DbfRecords::stored_count() const {
    return get_u32(file_.read_exact(DbfHeader::kCountOffset, 4), 0);
}

std::string DbfRecords::count_field() const {
    return file_.read_exact(DbfHeader::kDateOffset, kCountFieldBytes);
}

void DbfRecords::restore_count_field(std::string_view saved) {
    file_.write_at(DbfHeader::kDateOffset, saved);
}

void DbfRecords::write_count(uint32_t count) {
    file_.write_at(DbfHeader::kDateOffset, dbf_date_today() + u32_bytes(count));
}

void DbfRecords::write_appended(uint32_t recno, std::string_view image) {
    std::string bytes(image);
    // The image's first byte is overwritten, so callers pass a full record image that includes the
    // flag slot.
    bytes[0] = kLive;
    bytes += DbfHeader::kEndOfFile;
    file_.write_at(header_.record_offset(recno), bytes);
}

void DbfRecords::write_appended_run(uint32_t first, std::string images, bool last) {
    // Each record_length step lands on the next record's flag byte, which assumes images holds
    // whole records.
    for (size_t at = 0; at < images.size(); at += header_.record_length) images[at] = kLive;
    if (last) images += DbfHeader::kEndOfFile;
    file_.write_at(header_.record_offset(first), images);
}

void DbfRecords::write_record(uint32_t recno, std::string_view image, char flag) {
    std::string bytes(image);
    bytes[0] = flag;
    file_.write_at(header_.record_offset(recno), bytes);
}

void DbfRecords::mark_deleted(uint32_t recno) {
    file_.write_at(header_.record_offset(recno), std::string_view(&kDeleted, 1));
}

void DbfRecords::cut_after(uint32_t last) {
    // This is where record last + 1 would start, just past record last; with last 0 it is the end
    // of the header.
    const uint64_t end = header_.record_offset(last + 1);
    file_.truncate(end);
    file_.write_at(end, std::string_view(&DbfHeader::kEndOfFile, 1));
}

char DbfRecords::flag_of(uint32_t recno) const {
    char flag = 0;
    // A short read, such as one past the end of the file, yields 0, which is_record_flag rejects.
    if (file_.read_at(header_.record_offset(recno), &flag, 1) != 1) return 0;
    return flag;
}

}  // namespace engine

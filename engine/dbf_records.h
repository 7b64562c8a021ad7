#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dbf_header.h"
#include "engine/file_io.h"

namespace engine {

// Where the parts of a table file's records live, and the writes that change them: a record's
// image, its delete flag, the end-of-file mark after the last record, and the record count
// with the update date beside it. It takes no locks and syncs nothing: the write protocol
// (table_writes.cpp) orders these steps and the syncs between them.
class DbfRecords {
  public:
    static constexpr char kLive = ' ';
    static constexpr char kDeleted = '*';

    DbfRecords(File& file, const DbfHeader& header) : file_(file), header_(header) {}

    // The record count the header holds now, as another program may have left it.
    uint32_t stored_count() const;
    // Whole records the file holds, whatever the count says.
    uint32_t records_in_file() const { return header_.records_in_file(file_.size()); }

    // The date and count bytes (1-7), to put back when an append is taken back.
    std::string count_field() const;
    void restore_count_field(std::string_view saved);
    // Today's date and `count` in one write (they are neighbours).
    void write_count(uint32_t count);

    // A new record at `recno`, live, with the end-of-file mark after it: one write.
    void write_appended(uint32_t recno, std::string_view image);
    // New records side by side from `first` on, each marked live, in one write; with `last`
    // the end-of-file mark follows them.
    void write_appended_run(uint32_t first, std::string images, bool last);
    // A record's image over the one at `recno`, keeping the stored delete flag.
    void write_record(uint32_t recno, std::string_view image, char flag);
    void mark_deleted(uint32_t recno);
    // Cuts the file after record `last` and marks the end there.
    void cut_after(uint32_t last);

    // The delete flag of `recno`; 0 when the file ends before it.
    char flag_of(uint32_t recno) const;
    // True when `flag` can begin a record (live or deleted): bytes after the end-of-file mark
    // that start otherwise are no record.
    static bool is_record_flag(char flag) { return flag == kLive || flag == kDeleted; }

  private:
    File& file_;
    const DbfHeader& header_;
};

}  // namespace engine

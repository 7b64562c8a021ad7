#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/key_compare.h"
#include "engine/mapped_view.h"
#include "engine/mdx_scan.h"
#include "engine/table_core.h"

// Whole-table reads for work that passes over every record once (exports): the index leaves
// and the records are read through read-only mappings of the files where the system allows,
// without a system call per record.
namespace engine::detail {

namespace {

// Leaves read under one hold of the read guard (some thousands of entries).
constexpr uint32_t kLeavesPerPart = 64;

// The records of the table file, read through a mapping while it holds, else with pread. The
// mapping covers the file as it was when the scan began; each record is copied out before it
// is trusted, so that a file cut short meanwhile (its pages read as zeros) is noticed and the
// rest is read with pread, which sees the file as it is.
class RecordReader {
  public:
    RecordReader(File& file, const DbfHeader& header)
        : file_(file), header_(header), view_(MappedView::map(file.fd(), file.size())) {}

    // Asks for record recno to be brought into the cache, to be read a little later.
    void prefetch(uint32_t recno) const {
        if (!view_) return;
        const uint64_t at = header_.record_offset(recno);
        const uint64_t end = at + header_.record_length;
        if (end > view_->size()) return;
        for (uint64_t line = at & ~uint64_t{63}; line < end; line += 64)
            __builtin_prefetch(view_->data() + line);
    }

    // Reads record recno into `record`; false when the file ends before it.
    bool read(uint32_t recno, Record& record) {
        const uint64_t at = header_.record_offset(recno);
        const size_t length = header_.record_length;
        if (view_ && at + length <= view_->size()) {
            const char* bytes = view_->data() + at;
            record.assign(std::string_view(bytes, length));
            if (view_->cut()) {
                view_.reset();
            } else if (DbfRecords::is_record_flag(bytes[0]) && bytes[length - 1] != '\0') {
                return true;
            }
            // A file cut short inside a page reads as zeros past its new end without a
            // fault: a record that starts or ends in a zero is read again from the file.
        }
        if (file_.read_at(at, buffer_.data(), length) != length) return false;
        record.assign(buffer_);
        return true;
    }

  private:
    File& file_;
    const DbfHeader& header_;
    std::optional<MappedView> view_;
    std::string buffer_ = std::string(header_.record_length, '\0');
};

// True when the record's key field holds `key` (as keys compare: NULs as blanks).
bool holds_key(const Record& record, const FieldInfo& field, std::string_view key) {
    const std::string_view value =
        std::string_view(record.bytes()).substr(field.offset, field.length);
    return (value.size() == key.size() && std::memcmp(value.data(), key.data(), key.size()) == 0) ||
           compare_keys(value, key) == 0;
}

}  // namespace

uint32_t TableCore::scan_tag(const TagHandle& tag, const RecordVisit& visit) {
    if (!mdx_) return 0;
    RecordReader records(dbf_, header_);
    Record record = Record::blank(layout_);
    const FieldInfo& field = header_.fields[tag.key_field];
    const size_t width = header_.record_length;
    uint32_t unreadable = 0;
    // The scan goes in parts, each one read under the read guard and handed out after it:
    // writers wait for one part at most, and a part read while another program changed the
    // index is read again before anything of it goes out.
    std::optional<std::pair<std::string, uint32_t>> done_up_to;  // the last entry looked at
    std::vector<uint32_t> part_recnos;
    std::string part_records;
    for (bool more = true; more;) {
        std::optional<std::pair<std::string, uint32_t>> last_seen;
        uint32_t part_unreadable = 0;
        guarded_read([&] {
            part_recnos.clear();
            part_records.clear();
            last_seen = done_up_to;
            part_unreadable = 0;
            more = false;
            revalidate(tag);
            refresh_count();
            uint32_t leaves = 0;
            mdx::scan_leaves(
                *mdx_, tag.slot,
                [&](const mdx::NodeView& leaf) {
                    // In key order the records lie all over the file: each is asked for a few
                    // entries before it is read, so that the waits for memory overlap with the
                    // work on others.
                    constexpr uint32_t kAhead = 4;
                    const uint32_t n = leaf.count();
                    for (uint32_t i = 0; i < n && i < kAhead; ++i)
                        records.prefetch(leaf.pointer(i));
                    for (uint32_t i = 0; i < n; ++i) {
                        if (i + kAhead < n) records.prefetch(leaf.pointer(i + kAhead));
                        const uint32_t recno = leaf.pointer(i);
                        const std::string_view key = leaf.key(i);
                        if (last_seen &&
                            compare_entries(key, recno, last_seen->first, last_seen->second) <= 0)
                            continue;
                        last_seen = {std::string(key), recno};
                        if (recno == 0) continue;
                        // Past the count we know: another program may have appended since.
                        if (recno > count_) refresh_count();
                        if (recno > count_) continue;
                        if (!records.read(recno, record)) {
                            ++part_unreadable;
                            continue;
                        }
                        // The entries a cursor passes over: deleted records, keys the record
                        // no longer holds.
                        if (record.deleted() || !holds_key(record, field, key)) continue;
                        part_recnos.push_back(recno);
                        part_records += record.bytes();
                    }
                    if (++leaves < kLeavesPerPart) return false;
                    more = true;
                    return true;
                },
                nullptr, done_up_to ? &done_up_to->first : nullptr);
        });
        done_up_to = std::move(last_seen);
        unreadable += part_unreadable;
        for (size_t i = 0; i < part_recnos.size(); ++i) {
            record.assign(std::string_view(part_records).substr(i * width, width));
            if (!visit(part_recnos[i], record)) return unreadable;
        }
    }
    return unreadable;
}

uint32_t TableCore::scan_records(const RecordVisit& visit) {
    refresh_count();
    RecordReader records(dbf_, header_);
    Record record = Record::blank(layout_);
    for (uint32_t recno = 1; recno <= count_; ++recno) {
        // The file was cut short under the scan: the records from here on are not there.
        if (!records.read(recno, record)) return count_ - recno + 1;
        if (!visit(recno, record)) return 0;
    }
    return 0;
}

}  // namespace engine::detail

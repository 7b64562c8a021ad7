#include <cstring>

#include "engine/interrupt.h"
#include "engine/key_compare.h"
#include "engine/mapped_view.h"
#include "engine/mdx_scan.h"
#include "engine/table_core.h"

// Whole-table reads for work that passes over every record once (exports): the index leaves
// and the records are read through read-only mappings of the files where the system allows,
// without a system call per record.
namespace engine::detail {

namespace {

// A whole-table read asks whether the program is to end this often.
constexpr uint32_t kRecordsBetweenPolls = 4096;

// The records of the table file, read through a mapping while it holds, else with pread. The
// mapping covers the file as it was when the scan began; each record is copied out before it
// is trusted, so that a file cut short meanwhile (its pages read as zeros) is noticed and the
// rest is read with pread, which sees the file as it is.
class RecordReader {
  public:
    // Maps the `count` records the header counts, not the file: whatever lies past them (a
    // huge hole another user padded the file with) is never read.
    RecordReader(File& file, const DbfHeader& header, uint32_t count)
        : file_(file),
          header_(header),
          view_(MappedView::map(file.fd(), header.record_offset(count + 1))) {}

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
            record.assign(std::string_view(view_->data() + at, length));
            if (!view_->cut()) return true;
            view_.reset();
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

void TableCore::scan_tag(const TagHandle& tag, const RecordVisit& visit) {
    if (!mdx_) return;
    revalidate(tag);
    refresh_count();
    RecordReader records(dbf_, header_, count_);
    Record record = Record::blank(layout_);
    const FieldInfo& field = header_.fields[tag.key_field];
    mdx::scan_leaves(*mdx_, tag.slot, [&](const mdx::NodeView& leaf) {
        // In key order the records lie all over the file: each is asked for a few entries
        // before it is read, so that the waits for memory overlap with the work on others.
        constexpr uint32_t kAhead = 4;
        const uint32_t n = leaf.count();
        for (uint32_t i = 0; i < n && i < kAhead; ++i) records.prefetch(leaf.pointer(i));
        for (uint32_t i = 0; i < n; ++i) {
            if (i + kAhead < n) records.prefetch(leaf.pointer(i + kAhead));
            const uint32_t recno = leaf.pointer(i);
            if (recno == 0) continue;
            // Past the count we know: another program may have appended since.
            if (recno > count_) refresh_count();
            if (recno > count_) continue;
            // The entries a cursor passes over: deleted records, keys the record no longer holds.
            if (!records.read(recno, record) || record.deleted() ||
                !holds_key(record, field, leaf.key(i)))
                continue;
            if (!visit(recno, record)) return true;
        }
        return false;
    });
}

void TableCore::scan_records(const RecordVisit& visit) {
    refresh_count();
    RecordReader records(dbf_, header_, count_);
    Record record = Record::blank(layout_);
    for (uint32_t recno = 1; recno <= count_; ++recno) {
        if (recno % kRecordsBetweenPolls == 0) poll_interrupt();
        if (!records.read(recno, record) || !visit(recno, record)) return;
    }
}

}  // namespace engine::detail

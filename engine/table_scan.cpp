#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/interrupt.h"
#include "engine/key_compare.h"
#include "engine/mdx_scan.h"
#include "engine/table_core.h"

// Whole-table reads for work that passes over every record once (exports). The records are
// read with large reads, never through a mapping of the whole file: the pages of a mapping stay
// in the process's memory until it goes, so an export of a large table would hold all of it.
namespace engine::detail {

namespace {

// Leaves read under one hold of the read guard (some ten thousand entries, a few
// milliseconds).
constexpr uint32_t kLeavesPerPart = 256;

// Entries whose records are read at once: in tag order the records lie all over the file, so
// they are read in record order (nearby ones with one read), then handed out in tag order.
constexpr size_t kBatchBytes = size_t{64} << 20;
// The largest read, and the largest gap between two records read with one read.
constexpr size_t kReadBytes = size_t{1} << 20;
constexpr size_t kGapBytes = size_t{64} << 10;

// The records of a batch of entries, read in record order and kept in the entries' order.
class RecordBatchReader {
  public:
    RecordBatchReader(File& file, const DbfHeader& header) : file_(file), header_(header) {}

    // Reads record recnos[i] into the batch's place i; false at i when the file ends before it.
    void read(const std::vector<uint32_t>& recnos) {
        const size_t n = recnos.size();
        const size_t length = header_.record_length;
        order_.resize(n);
        for (size_t i = 0; i < n; ++i) order_[i] = static_cast<uint32_t>(i);
        std::sort(order_.begin(), order_.end(),
                  [&](uint32_t a, uint32_t b) { return recnos[a] < recnos[b]; });
        records_.resize(n * length);
        whole_.assign(n, false);
        for (size_t first = 0; first < n;) {
            const uint64_t begin = header_.record_offset(recnos[order_[first]]);
            size_t last = first;
            while (last + 1 < n) {
                const uint64_t next = header_.record_offset(recnos[order_[last + 1]]);
                const uint64_t end = header_.record_offset(recnos[order_[last]]) + length;
                if (next + length - begin > kReadBytes || next > end + kGapBytes) break;
                ++last;
            }
            const size_t want = header_.record_offset(recnos[order_[last]]) + length - begin;
            span_.resize(want);
            const size_t got = file_.read_at(begin, span_.data(), want);
            for (size_t k = first; k <= last; ++k) {
                const size_t at = header_.record_offset(recnos[order_[k]]) - begin;
                if (at + length > got) continue;  // the file ends before it
                std::memcpy(records_.data() + size_t{order_[k]} * length, span_.data() + at,
                            length);
                whole_[order_[k]] = true;
            }
            first = last + 1;
        }
    }
    bool whole(size_t i) const { return whole_[i]; }
    std::string_view record(size_t i) const {
        return std::string_view(records_).substr(i * header_.record_length, header_.record_length);
    }

  private:
    File& file_;
    const DbfHeader& header_;
    std::vector<uint32_t> order_;
    std::string records_;
    std::vector<bool> whole_;
    std::string span_;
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
    RecordBatchReader records(dbf_, header_);
    Record record = Record::blank(layout_);
    const FieldInfo& field = header_.fields[tag.key_field];
    const size_t most_entries = std::max<size_t>(1, kBatchBytes / header_.record_length);
    // The first part goes out at once, and each batch may be twice the one before: a scan
    // stopped early reads little, and a file cut short meanwhile is seen soon.
    size_t batch_entries = 1;
    uint32_t unreadable = 0;
    // The entries of a batch: record numbers and keys, in tag order.
    std::vector<uint32_t> batch_recnos;
    std::string batch_keys;
    // Reads the batch's records and hands out those a cursor stops at; false when the visitor
    // asked to stop.
    auto hand_out = [&]() -> bool {
        records.read(batch_recnos);
        for (size_t i = 0; i < batch_recnos.size(); ++i) {
            if (!records.whole(i)) {
                ++unreadable;
                continue;
            }
            record.assign(records.record(i));
            // The entries a cursor passes over: deleted records, keys the record no longer
            // holds (also when another program changed it since its entry was read).
            const std::string_view key =
                std::string_view(batch_keys).substr(i * tag.key_length, tag.key_length);
            if (record.deleted() || !holds_key(record, field, key)) continue;
            if (!visit(batch_recnos[i], record)) return false;
        }
        batch_entries = std::min(most_entries, 2 * batch_recnos.size());
        batch_recnos.clear();
        batch_keys.clear();
        return true;
    };
    // The index is read in parts, each one under the read guard: writers wait for one part at
    // most, and a part read while another program changed the index is read again before
    // anything of it is used. The records of many parts are then read at once.
    std::optional<std::pair<std::string, uint32_t>> done_up_to;  // the last entry looked at
    std::vector<uint32_t> part_recnos;
    std::string part_keys;
    for (bool more = true; more;) {
        std::optional<std::pair<std::string, uint32_t>> last_seen;
        guarded_read([&] {
            part_recnos.clear();
            part_keys.clear();
            last_seen = done_up_to;
            more = false;
            revalidate(tag);
            refresh_count();
            uint32_t leaves = 0;
            mdx::scan_leaves(
                *mdx_, tag.slot,
                [&](const mdx::NodeView& leaf) {
                    for (uint32_t i = 0; i < leaf.count(); ++i) {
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
                        part_recnos.push_back(recno);
                        part_keys.append(key);
                    }
                    if (++leaves < kLeavesPerPart) return false;
                    more = true;
                    return true;
                },
                nullptr, done_up_to ? &done_up_to->first : nullptr);
        });
        done_up_to = std::move(last_seen);
        batch_recnos.insert(batch_recnos.end(), part_recnos.begin(), part_recnos.end());
        batch_keys += part_keys;
        if ((batch_recnos.size() >= batch_entries || !more) && !hand_out()) return unreadable;
    }
    return unreadable;
}

uint32_t TableCore::scan_records(const RecordVisit& visit) {
    refresh_count();
    const size_t length = header_.record_length;
    const uint32_t most = static_cast<uint32_t>(std::max<size_t>(1, kReadBytes / length));
    std::string chunk;
    Record record = Record::blank(layout_);
    // Each read twice the one before, up to kReadBytes: a file cut short meanwhile is seen soon.
    uint32_t per_read = 1;
    for (uint32_t first = 1; first <= count_;
         first += per_read, per_read = std::min(most, 2 * per_read)) {
        poll_interrupt();  // once a read (up to 1 MiB of records)
        const uint32_t n = std::min(per_read, count_ - first + 1);
        chunk.resize(size_t{n} * length);
        const size_t got = dbf_.read_at(header_.record_offset(first), chunk.data(), chunk.size());
        for (uint32_t i = 0; i < n; ++i) {
            // The file was cut short under the scan: the records from here on are not there.
            if ((size_t{i} + 1) * length > got) return count_ - (first + i) + 1;
            record.assign(std::string_view(chunk).substr(size_t{i} * length, length));
            if (!visit(first + i, record)) return 0;
        }
    }
    return 0;
}

}  // namespace engine::detail

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/key_compare.h"
#include "engine/mdx_scan.h"
#include "engine/table_core.h"

// Whole-table reads for work that passes over every record once (exports). The records are
// read with large reads, never through a mapping of the whole file: the pages of a mapping stay
// in the process's memory until it goes, so an export of a large table would hold all of it.
namespace engine::detail {

namespace {

// Records read at once: in tag order they lie all over the file, so the entries of a batch are
// read in record order (nearby records with one read), then visited in tag order.
constexpr size_t kBatchBytes = size_t{64} << 20;
// The largest read; records further apart than this are read separately.
constexpr size_t kReadBytes = size_t{1} << 20;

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
    const FieldInfo& field = header_.fields[tag.key_field];
    const size_t length = header_.record_length;
    const size_t batch_records = std::max<size_t>(1, kBatchBytes / length);
    // The batch: each entry's record number and key, in tag order.
    std::vector<uint32_t> recnos;
    std::string keys;
    std::vector<uint32_t> order;  // batch positions in record order
    std::string records;          // the batch's records, in tag order
    std::vector<bool> read_whole;
    std::string span;
    Record record = Record::blank(layout_);

    // Reads and visits the batch; true when the visitor asked to stop.
    auto visit_batch = [&]() -> bool {
        const size_t n = recnos.size();
        order.resize(n);
        for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return recnos[a] < recnos[b]; });
        records.resize(n * length);
        read_whole.assign(n, false);
        for (size_t first = 0; first < n;) {
            // The records up to kReadBytes from the first one, read at once.
            const uint64_t begin = header_.record_offset(recnos[order[first]]);
            size_t last = first;
            while (last + 1 < n &&
                   header_.record_offset(recnos[order[last + 1]]) + length - begin <= kReadBytes)
                ++last;
            const size_t want = header_.record_offset(recnos[order[last]]) + length - begin;
            span.resize(want);
            const size_t got = dbf_.read_at(begin, span.data(), want);
            for (size_t k = first; k <= last; ++k) {
                const size_t at = header_.record_offset(recnos[order[k]]) - begin;
                if (at + length > got) continue;  // the file ends before it
                std::memcpy(records.data() + size_t{order[k]} * length, span.data() + at, length);
                read_whole[order[k]] = true;
            }
            first = last + 1;
        }
        for (size_t i = 0; i < n; ++i) {
            if (!read_whole[i]) continue;
            record.assign(std::string_view(records).substr(i * length, length));
            // The entries a cursor passes over: deleted records, keys the record no longer holds.
            if (record.deleted() ||
                !holds_key(record, field,
                           std::string_view(keys).substr(i * tag.key_length, tag.key_length)))
                continue;
            if (!visit(recnos[i], record)) return true;
        }
        recnos.clear();
        keys.clear();
        return false;
    };

    bool stopped = false;
    mdx::scan_leaves(*mdx_, tag.slot, [&](const mdx::NodeView& leaf) {
        for (uint32_t i = 0; i < leaf.count(); ++i) {
            const uint32_t recno = leaf.pointer(i);
            if (recno == 0) continue;
            // Past the count we know: another program may have appended since.
            if (recno > count_) refresh_count();
            if (recno > count_) continue;
            recnos.push_back(recno);
            keys.append(leaf.key(i));
            if (recnos.size() >= batch_records && visit_batch()) return stopped = true;
        }
        return false;
    });
    if (!stopped && !recnos.empty()) visit_batch();
}

void TableCore::scan_records(const RecordVisit& visit) {
    refresh_count();
    const size_t length = header_.record_length;
    const uint32_t per_read = static_cast<uint32_t>(std::max<size_t>(1, kReadBytes / length));
    std::string chunk;
    Record record = Record::blank(layout_);
    for (uint32_t first = 1; first <= count_; first += per_read) {
        const uint32_t n = std::min(per_read, count_ - first + 1);
        chunk.resize(size_t{n} * length);
        const size_t got = dbf_.read_at(header_.record_offset(first), chunk.data(), chunk.size());
        for (uint32_t i = 0; i < n; ++i) {
            if ((size_t{i} + 1) * length > got) return;  // the file ends before it
            record.assign(std::string_view(chunk).substr(size_t{i} * length, length));
            if (!visit(first + i, record)) return;
        }
    }
}

}  // namespace engine::detail

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/byte_order.h"
#include "engine/engine_error.h"
#include "engine/io_faults.h"
#include "engine/key_compare.h"
#include "engine/locks.h"
#include "engine/mdx_rebuild.h"
#include "engine/mdx_scan.h"
#include "engine/record_batch.h"
#include "engine/table_core.h"

// Appends of many records at once. A batch that is large next to the table goes in with large
// writes, and each tag's tree is rebuilt bottom-up by merging its entries with the batch's keys
// in one pass; a small one goes in record by record, as append() does, with one sync at the end.
namespace engine::detail {

namespace {

// A merge rewrites every entry of the tree, an insert only a path through it, but an insert
// costs some hundred times more per key: merge once the batch is a thirty-second of the table.
constexpr uint64_t kMergeRatio = 32;
// Records written at once.
constexpr size_t kRecordWriteBytes = 1 << 20;

// One tag's keys of the batch, sorted: key bytes side by side, and the batch positions in
// (key, position) order, which for new records is their entry order.
struct SortedKeys {
    size_t width = 0;
    std::string bytes;
    std::vector<uint32_t> order;

    std::string_view key(uint32_t position) const {
        return {bytes.data() + size_t{position} * width, width};
    }
    bool less(uint32_t a, uint32_t b) const {
        const int c =
            std::memcmp(bytes.data() + size_t{a} * width, bytes.data() + size_t{b} * width, width);
        return c < 0 || (c == 0 && a < b);
    }
};

SortedKeys sorted_keys(const RecordBatch& batch, const FieldInfo& field, size_t width) {
    SortedKeys keys;
    keys.width = width;
    keys.bytes.resize(batch.size() * width);
    char* out = keys.bytes.data();
    for (size_t i = 0; i < batch.size(); ++i, out += width) {
        // Normalised as the index holds keys, so that bytes compare as keys do.
        const std::string_view raw = batch.record(i).substr(field.offset, field.length);
        for (size_t k = 0; k < width; ++k)
            out[k] = static_cast<char>(key_byte(k < raw.size() ? raw[k] : ' '));
    }
    keys.order.resize(batch.size());
    for (uint32_t i = 0; i < keys.order.size(); ++i) keys.order[i] = i;
    // Files exported from a table come in key order already.
    auto less = [&](uint32_t a, uint32_t b) { return keys.less(a, b); };
    if (!std::is_sorted(keys.order.begin(), keys.order.end(), less))
        std::sort(keys.order.begin(), keys.order.end(), less);
    return keys;
}

// What the merge keeps of a tag's old tree.
struct OldTree {
    uint64_t kept = 0;  // entries that stay
    // Entries that go, in tree order: leftovers of appends cut short (past the record count),
    // and in a unique tag the stale entries of a key the batch takes.
    std::vector<std::pair<std::string, uint32_t>> dropped;
    std::vector<uint32_t> pages;  // every block of the tree, root included
    bool in_order = true;
};

// Finds what the merge keeps of a tag's old tree, and which records of the batch a unique tag
// refuses: the second of a key in the batch, and any whose key a live record holds.
OldTree survey_old_tree(TableCore& table, const TagHandle& tag, uint32_t count,
                        const SortedKeys& batch, std::vector<bool>& refused) {
    OldTree tree;
    const size_t n = batch.order.size();
    if (tag.unique) {
        // The first record of a key in the batch keeps it.
        for (size_t i = 1; i < n; ++i)
            if (batch.key(batch.order[i]) == batch.key(batch.order[i - 1]))
                refused[batch.order[i]] = true;
    }
    // Old entries of a key the batch brings, gathered until the key changes: a live record
    // among them keeps the key (the batch's records of it are refused); else they are stale
    // and go, as an append takes them out.
    std::string group_key;
    std::vector<uint32_t> group;
    size_t next_new = 0;  // in batch.order
    auto settle_group = [&] {
        if (group.empty()) return;
        const bool held = std::any_of(group.begin(), group.end(), [&](uint32_t r) {
            return table.entry_valid(tag, r, group_key);
        });
        if (held) {
            tree.kept += group.size();
            for (size_t i = next_new;
                 i < n && compare_keys(batch.key(batch.order[i]), group_key) == 0; ++i)
                refused[batch.order[i]] = true;
        } else {
            for (uint32_t r : group) tree.dropped.emplace_back(group_key, r);
        }
        group.clear();
    };
    std::string last_key;
    uint32_t last_recno = 0;
    bool first = true;
    mdx::scan_leaves(
        table.index(), tag.slot,
        [&](const mdx::NodeView& leaf) {
            for (uint32_t i = 0; i < leaf.count(); ++i) {
                const std::string_view key = leaf.key(i);
                const uint32_t recno = leaf.pointer(i);
                if (!first && compare_entries(last_key, last_recno, key, recno) > 0) {
                    tree.in_order = false;
                    return true;
                }
                first = false;
                last_key.assign(key);
                last_recno = recno;
                if (!group.empty() && compare_keys(key, group_key) != 0) settle_group();
                if (recno > count) {
                    // A leftover of an append cut short: that record number is the batch's now.
                    tree.dropped.emplace_back(std::string(key), recno);
                    continue;
                }
                if (tag.unique) {
                    while (next_new < n && compare_keys(batch.key(batch.order[next_new]), key) < 0)
                        ++next_new;
                    if (next_new < n && compare_keys(batch.key(batch.order[next_new]), key) == 0) {
                        group_key.assign(key);
                        group.push_back(recno);
                        continue;
                    }
                }
                ++tree.kept;
            }
            return false;
        },
        &tree.pages);
    settle_group();
    // Gathered partly out of tree order (a group settles after the leftovers past it).
    std::sort(tree.dropped.begin(), tree.dropped.end(), [](const auto& a, const auto& b) {
        return compare_entries(a.first, a.second, b.first, b.second) < 0;
    });
    return tree;
}

// Builds a tag's new tree from the old entries that stay and the batch's records that go in.
void rebuild_tag(mdx::MdxFile& index, mdx::TreeRebuild& rebuild, const TagHandle& tag, OldTree& old,
                 const SortedKeys& batch, const std::vector<bool>& refused,
                 const std::vector<uint32_t>& recnos) {
    const uint64_t added = static_cast<uint64_t>(std::count(refused.begin(), refused.end(), false));
    rebuild.build(tag.slot, old.kept + added, std::move(old.pages), [&](mdx::TreeBuilder& out) {
        // Old entries and the batch's, in entry order: for equal keys the old ones come first,
        // since every new record number lies past the old count.
        size_t next_new = 0;
        size_t next_dropped = 0;
        auto add_new = [&](std::optional<std::pair<std::string_view, uint32_t>> before) {
            for (; next_new < batch.order.size(); ++next_new) {
                const uint32_t position = batch.order[next_new];
                if (refused[position]) continue;
                const std::string_view key = batch.key(position);
                if (before &&
                    compare_entries(key, recnos[position], before->first, before->second) >= 0)
                    return;
                out.add(key, recnos[position]);
            }
        };
        mdx::scan_leaves(index, tag.slot, [&](const mdx::NodeView& leaf) {
            for (uint32_t i = 0; i < leaf.count(); ++i) {
                const std::string_view key = leaf.key(i);
                const uint32_t recno = leaf.pointer(i);
                if (next_dropped < old.dropped.size() && old.dropped[next_dropped].first == key &&
                    old.dropped[next_dropped].second == recno) {
                    ++next_dropped;
                    continue;
                }
                add_new(std::pair{key, recno});
                out.add(key, recno);
            }
            return false;
        });
        add_new(std::nullopt);
    });
}

}  // namespace

void TableCore::append_all(const RecordBatch& records, std::vector<uint32_t>& recnos) {
    recnos.clear();
    require_writable();
    if (records.layout()->record_length != header_.record_length ||
        records.layout()->fields != header_.fields)
        throw EDBEngineError(ErrorCode::InvalidArgument, "Record does not fit the table.",
                             {context()});
    if (records.empty()) return;
    begin_batch();
    try {
        const uint32_t count = count_on_disk();
        count_ = count;
        const auto unique_tags =
            std::count_if(tags_.begin(), tags_.end(), [](const TagHandle& t) { return t.unique; });
        // With two unique tags a refusal in one changes what the other must refuse, in record
        // order: only the record-by-record way gets that right.
        const bool merge = unique_tags <= 1 &&
                           (count == 0 || uint64_t{records.size()} * kMergeRatio >= count) &&
                           append_merged(records, count, recnos);
        if (!merge) append_one_by_one(records, recnos);
    } catch (...) {
        // What went in stays, synced; the error is the caller's.
        try {
            end_batch();
        } catch (const EDBEngineError&) {
        }
        throw;
    }
    end_batch();
}

void TableCore::append_one_by_one(const RecordBatch& records, std::vector<uint32_t>& recnos) {
    for (size_t i = recnos.size(); i < records.size(); ++i) {
        try {
            recnos.push_back(append(Record(layout_, std::string(records.record(i)))));
        } catch (const EDBEngineError& e) {
            if (e.code() != ErrorCode::KeyViolation) throw;
            recnos.push_back(0);
        }
    }
}

bool TableCore::append_merged(const RecordBatch& records, uint32_t count,
                              std::vector<uint32_t>& recnos) {
    refuse_records_past_count(count);
    if (uint64_t{count} + records.size() > locks::kMaxRecords)
        throw EDBEngineError(ErrorCode::WriteError, "The table is full.", {context()});
    if (mdx_) {
        close_to_readers();
        complete_interrupted_append(count);
        open_to_readers();
    }
    const size_t n = records.size();

    // ---- What goes in: every decision before the first write.
    std::vector<SortedKeys> keys;
    std::vector<OldTree> old;
    std::vector<bool> refused(n, false);
    for (const TagHandle& tag : tags_) {
        keys.push_back(sorted_keys(records, header_.fields[tag.key_field], tag.key_length));
        old.push_back(survey_old_tree(*this, tag, count, keys.back(), refused));
        // A tree out of order cannot be merged with; record by record works on it as before.
        if (!old.back().in_order) return false;
    }
    recnos.assign(n, 0);
    uint32_t next = count;
    for (size_t i = 0; i < n; ++i)
        if (!refused[i]) recnos[i] = ++next;
    const uint32_t added = next - count;

    // ---- The writes: records and new trees where nobody looks yet, then the count, then the
    // trees are linked and the old blocks freed. Each step is synced before the next.
    DbfRecords file_records = this->records();
    const std::string count_field = file_records.count_field();
    std::optional<mdx::TreeRebuild> rebuild;
    bool counted = false;
    try {
        std::string run;
        uint32_t run_first = count + 1;
        for (size_t i = 0; i < n; ++i) {
            if (refused[i]) continue;
            run += records.record(i);
            if (run.size() < kRecordWriteBytes) continue;
            const auto in_run = static_cast<uint32_t>(run.size() / header_.record_length);
            file_records.write_appended_run(run_first, std::move(run), false);
            run.clear();
            run_first += in_run;
        }
        file_records.write_appended_run(run_first, std::move(run), true);

        if (mdx_) {
            rebuild.emplace(*mdx_);
            for (size_t t = 0; t < tags_.size(); ++t)
                rebuild_tag(*mdx_, *rebuild, tags_[t], old[t], keys[t], refused, recnos);
        }
        dbf_.sync();
        if (mdx_) mdx_->sync();
        // Until now nothing a reader looks at has changed; from here on readers wait.
        close_to_readers();
        {
            const locks::ByteLock header_lock = lock_header();
            counted = true;
            file_records.write_count(count + added);
        }
        dbf_.sync();
        count_ = count + added;
        if (rebuild) {
            rebuild->link();
            mdx_->sync();
            if (rebuild->free_old()) mdx_->sync();
        }
    } catch (const io_faults::SimulatedCrash&) {
        throw;  // the process "died": nothing more happens
    } catch (const EDBEngineError& error) {
        std::vector<std::string> lines = error.lines();
        try {
            // Back in the reverse order: the index, the count, the records.
            if (rebuild) {
                rebuild->undo();
                mdx_->sync();
            }
            if (counted) {
                const locks::ByteLock header_lock = lock_header();
                file_records.restore_count_field(count_field);
            }
            file_records.cut_after(count);
            dbf_.sync();
            count_ = count;
            lines.push_back("The records were not added.");
        } catch (const EDBEngineError&) {
            if (mdx_)
                mdx_->note_damage("Adding records failed half-way and could not be taken back.");
            lines.push_back("Records from " + std::to_string(count + 1) +
                            " on may be left in the table or its index; reindex mends both.");
        }
        recnos.clear();
        ++generation_;
        throw EDBEngineError(error.code(), std::move(lines));
    }
    ++generation_;
    verified_last_ = count_;
    return true;
}

}  // namespace engine::detail

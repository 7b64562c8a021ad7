#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/codepage1250.h"
#include "engine/engine_error.h"
#include "engine/io_faults.h"
#include "engine/key_compare.h"
#include "engine/locks.h"
#include "engine/mdx_tag.h"
#include "engine/table_core.h"

// Writes to an open table: appends, updates, deletes, record locks and write batches, each in
// the order that keeps the files usable if the process dies part-way (record, end-of-file
// mark, record count, then the index), and synced before it returns.
namespace engine::detail {

// ---- writing ---------------------------------------------------------------------------------

// Holds the index lock while keys change, with the index re-read after the lock was taken.
// finish() marks the change in every touched tag header; a change that did not finish leaves
// the cache dropped, because the blocks in it may not be what the file holds.
class TableCore::IndexUpdate {
  public:
    explicit IndexUpdate(TableCore& table) : table_(table) {
        // A batch holds the lock, and nobody else changed the index since it was read.
        if (table_.mdx_ && !table_.batch_) {
            lock_ = table_.lock_index();
            table_.mdx_->set_reads_judged(true);
        }
    }

    void touched(size_t slot) {
        if (std::find(touched_.begin(), touched_.end(), slot) == touched_.end())
            touched_.push_back(slot);
    }

    void finish() {
        if (!table_.mdx_) return;
        for (size_t slot : touched_) {
            mdx::Tag& tag = table_.mdx_->tag(slot);
            mdx::bump_change_counter(tag.header);
            tag.header.has_keys = mdx::TreeEditor(*table_.mdx_, slot).has_keys();
            table_.mdx_->write_tag_header(slot);
        }
        if (!touched_.empty()) {
            table_.mdx_->write_file_header();
            table_.sync_index();
            table_.mdx_->note_own_change();
        }
        finished_ = true;
    }

    ~IndexUpdate() {
        ++table_.generation_;
        if (!table_.mdx_) return;
        if (!finished_) table_.mdx_->clear_cache();
        if (!lock_.held()) return;
        // Unlocking the byte drops a shared lock this handle's read scope held on it as well.
        lock_.release();
        if (table_.guard_.held()) table_.guard_.acquire(*table_.mdx_);
        table_.mdx_->set_reads_judged(table_.guard_.shield() == ReadShield::Locked);
    }

  private:
    TableCore& table_;
    locks::ByteLock lock_;
    std::vector<size_t> touched_;
    bool finished_ = false;
};

locks::ByteLock TableCore::lock_index() {
    if (!mdx_->writable())
        throw EDBEngineError(ErrorCode::ReadOnlyTable,
                             {"The index file may only be read.", file_context(mdx_->path())});
    locks::ByteLock lock;
    for (int attempt = 0;; ++attempt) {
        if (!lock.acquire(mdx_->file().fd(), locks::kIndex, locks::Patience::Long))
            throw locks::refused(ErrorCode::IndexLocked, mdx_->file().fd(),
                                 {file_context(mdx_->path())});
        // A rebuilt index replaces the file; the lock must be on the file now in place.
        if (attempt > 2 || !mdx_->replaced_on_disk()) break;
        lock.release();
        mdx_->reopen();
        describe_tags();
        ++generation_;
    }
    // What the lock protects is read again now that others cannot change it.
    mdx_->reload();
    describe_tags();
    return lock;
}

locks::ByteLock TableCore::lock_append() {
    locks::ByteLock lock;
    if (!lock.acquire(dbf_.fd(), locks::kAppend, locks::Patience::Long))
        throw locks::refused(ErrorCode::TableLocked, dbf_.fd(), {context()});
    require_files_in_place();
    return lock;
}

locks::ByteLock TableCore::lock_header() {
    locks::ByteLock lock;
    if (!lock.acquire(dbf_.fd(), locks::kBase, locks::Patience::Long))
        throw locks::refused(ErrorCode::TableLocked, dbf_.fd(), {context()});
    return lock;
}

void TableCore::sync_table() {
    if (batch_)
        batch_->table_dirty = true;
    else
        dbf_.sync();
}

void TableCore::sync_index() {
    if (batch_)
        batch_->index_dirty = true;
    else
        mdx_->sync();
}

void TableCore::begin_batch() {
    require_writable();
    if (batch_) throw EDBEngineError(ErrorCode::BatchAlreadyOpen, {context()});
    auto batch = std::make_unique<Batch>();
    batch->append = lock_append();
    if (mdx_) {
        batch->index = lock_index();
        mdx_->set_reads_judged(true);
    }
    batch_ = std::move(batch);
    open_to_readers();
}

void TableCore::end_batch() {
    if (!batch_) return;
    std::unique_ptr<Batch> batch = std::move(batch_);
    batch->welcome.release();
    // Table before index, as every single write does.
    if (batch->table_dirty) dbf_.sync();
    if (batch->index_dirty && mdx_) mdx_->sync();
    if (mdx_) {
        mdx_->note_own_change();
        mdx_->set_reads_judged(guard_.shield() == ReadShield::Locked);
    }
}

void TableCore::open_to_readers() {
    if (batch_ && mdx_ && !batch_->welcome.held())
        batch_->welcome.acquire_shared(mdx_->file().fd(), locks::kReadersWelcome);
}

void TableCore::close_to_readers() {
    if (batch_) batch_->welcome.release();
}

void TableCore::let_waiting_readers_in() {
    if (!batch_ || !mdx_ || !batch_->index.held()) return;
    const int fd = mdx_->file().fd();
    if (!locks::held_elsewhere(fd, locks::kReaderWaiting)) return;
    batch_->welcome.release();
    batch_->index.release();
    // Until a reader has the lock (or the waiting readers gave up): a reader polls for it,
    // and taking it back at once would keep it out.
    constexpr auto kAtMost = std::chrono::milliseconds(100);
    const auto deadline = std::chrono::steady_clock::now() + kAtMost;
    while (locks::held_elsewhere(fd, locks::kReaderWaiting) &&
           !locks::held_elsewhere(fd, locks::kIndex) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Waits for the reader's one read; whatever changed meanwhile is read again.
    batch_->index = lock_index();
    open_to_readers();
}

void TableCore::require_writable() const {
    if (auto reason = read_only_reason())
        throw EDBEngineError(ErrorCode::ReadOnlyTable, {*reason, context()});
}

uint32_t TableCore::count_on_disk() {
    const DbfRecords records = this->records();
    const uint32_t count = records.stored_count();
    const uint32_t in_file = records.records_in_file();
    if (count > in_file || count > locks::kMaxRecords)
        throw EDBEngineError(
            ErrorCode::HeaderCorrupt,
            {"The record count (" + std::to_string(count) + ") is larger than the file holds (" +
                 std::to_string(in_file) + ").",
             file_context(path_)});
    return count;
}

void TableCore::key_violation(const TagHandle& tag, const std::string& key) const {
    std::string shown = cp1250::to_utf8(key);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    throw EDBEngineError(ErrorCode::KeyViolation,
                         {"Index: " + tag.name, "Key: " + shown, context()});
}

void TableCore::check_unique(const TagHandle& tag, const std::string& key, uint32_t self) {
    if (!tag.unique) return;
    for (uint32_t recno : mdx::TreeEditor(*mdx_, tag.slot).find_all(key))
        if (recno != self && entry_valid(tag, recno, key)) key_violation(tag, key);
}

void TableCore::refuse_records_past_count(uint32_t count) {
    const DbfRecords records = this->records();
    if (records.records_in_file() <= count) return;
    if (!DbfRecords::is_record_flag(records.flag_of(count + 1))) return;
    const uint32_t in_file = records.records_in_file();
    throw EDBEngineError(
        ErrorCode::HeaderCorrupt, "The table holds records past its record count.",
        {"Records counted: " + std::to_string(count) +
             "; whole records in the file: " + std::to_string(in_file) + ".",
         "An append was cut short; rebuilding the index (reindex) counts them in.", context()});
}

void TableCore::complete_interrupted_append(uint32_t count, IndexUpdate& update) {
    if (count == 0 || count == verified_last_ || tags_.empty()) return;
    verified_last_ = count;
    // Records counted but not indexed lie at the end: an append or a batch cut between its
    // count and its keys, or records another program appended without keeping the index. Walk
    // back from the count, one lookup each, while the records are live and not in the index
    // (records missing further in are check's and reindex's to find).
    std::vector<std::pair<uint32_t, Record>> tail;
    for (uint32_t recno = count; recno > 0; --recno) {
        Record record = read(recno);
        if (record.deleted()) break;
        const bool indexed = std::all_of(tags_.begin(), tags_.end(), [&](const TagHandle& tag) {
            const auto holders = mdx::TreeEditor(*mdx_, tag.slot).find_all(key_of(tag, record));
            return std::find(holders.begin(), holders.end(), recno) != holders.end();
        });
        if (indexed) break;
        tail.emplace_back(recno, std::move(record));
    }
    // In record order, so that of two such records with one key the first keeps it.
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
        const auto& [recno, record] = *it;
        for (const TagHandle& tag : tags_) {
            const std::string key = key_of(tag, record);
            mdx::TreeEditor editor(*mdx_, tag.slot);
            const std::vector<uint32_t> holders = editor.find_all(key);
            if (std::find(holders.begin(), holders.end(), recno) != holders.end()) continue;
            // A unique tag leaves a second live record with the key out, as dBASE does; it
            // stays as it is, and the key keeps refusing further copies.
            if (tag.unique && std::any_of(holders.begin(), holders.end(),
                                          [&](uint32_t r) { return entry_valid(tag, r, key); })) {
                std::string shown = cp1250::to_utf8(key);
                while (!shown.empty() && shown.back() == ' ') shown.pop_back();
                notes_.push_back("Record " + std::to_string(recno) + " (" + shown +
                                 ") was counted but not indexed, and another record holds its "
                                 "key in index " +
                                 tag.name +
                                 "; it stays out of the index until reindex settles it.");
                continue;
            }
            editor.insert(key, recno);
            update.touched(tag.slot);
        }
    }
}

void TableCore::complete_interrupted_append(uint32_t count) {
    IndexUpdate update(*this);
    complete_interrupted_append(count, update);
    update.finish();
}

void TableCore::undo_append(uint32_t recno, const std::string& count_field) {
    DbfRecords records = this->records();
    // Deleted first, so that whatever a crash in the middle leaves is no live station.
    records.mark_deleted(recno);
    {
        const locks::ByteLock header_lock = lock_header();
        records.restore_count_field(count_field);
    }
    records.cut_after(recno - 1);
    sync_table();
    count_ = recno - 1;
}

uint32_t TableCore::append(const Record& record) {
    require_writable();
    if (record.bytes().size() != header_.record_length)
        throw EDBEngineError(ErrorCode::RecordSizeMismatch, {context()});
    locks::ByteLock append_lock;
    if (!batch_) append_lock = lock_append();
    // In a batch, readers wait while this record goes in (see close_to_readers); one that
    // waits for the lock itself gets it first.
    let_waiting_readers_in();
    struct ReadersWait {
        TableCore& table;
        ~ReadersWait() { table.open_to_readers(); }
    } readers_wait{*this};
    close_to_readers();
    IndexUpdate update(*this);
    const uint32_t count = count_on_disk();
    count_ = count;
    refuse_records_past_count(count);
    if (count >= locks::kMaxRecords) throw EDBEngineError(ErrorCode::TableFull, {context()});
    complete_interrupted_append(count, update);
    const uint32_t recno = count + 1;

    // Every check before the first write, so a refused record leaves no trace.
    std::vector<std::string> keys;
    for (const TagHandle& tag : tags_) {
        keys.push_back(key_of(tag, record));
        check_unique(tag, keys.back(), 0);
    }
    locks::ByteLock record_lock;
    if (!record_lock.acquire(dbf_.fd(), locks::record_offset(recno), locks::Patience::Long))
        throw locks::refused(ErrorCode::RecordLocked, dbf_.fd(), {context()});

    DbfRecords records = this->records();
    const std::string count_field = records.count_field();
    try {
        // Record and end-of-file mark, then the count, then the keys: a crash between any
        // two steps leaves a table that opens.
        records.write_appended(recno, record.bytes());
        sync_table();
        {
            const locks::ByteLock header_lock = lock_header();
            records.write_count(recno);
        }
        sync_table();
        count_ = recno;

        for (size_t i = 0; i < tags_.size(); ++i) {
            mdx::TreeEditor editor(*mdx_, tags_[i].slot);
            // Entries for this key that point at deleted records or past the count are
            // leftovers (we hold the append lock: nobody is half-way through an append); a
            // unique tag must not keep them next to the new entry.
            if (tags_[i].unique)
                for (uint32_t stale : editor.find_all(keys[i]))
                    if (stale == recno || !entry_valid(tags_[i], stale, keys[i]))
                        editor.erase(keys[i], stale);
            editor.insert(keys[i], recno);
            update.touched(tags_[i].slot);
        }
        update.finish();
    } catch (const io_faults::SimulatedCrash&) {
        throw;  // the process "died": nothing more happens
    } catch (const EDBEngineError& error) {
        // A record without its count or its key would be a station nobody finds, or one that
        // turns up later although the user was told it was not added: take it back, and its
        // keys if they went in (a tree change that fails puts itself back).
        std::vector<std::string> lines = error.lines();
        try {
            undo_append(recno, count_field);
            for (size_t i = 0; i < tags_.size(); ++i)
                if (mdx::TreeEditor(*mdx_, tags_[i].slot).erase(keys[i], recno))
                    update.touched(tags_[i].slot);
            update.finish();
            lines.push_back("The record was not added.");
        } catch (const EDBEngineError&) {
            lines.push_back("Record " + std::to_string(recno) +
                            " may be left in the table or its index; reindex mends both.");
        }
        throw EDBEngineError::with_lines(error.code(), std::move(lines));
    }
    verified_last_ = recno;
    return recno;
}

void TableCore::lock_for_write(uint32_t recno, locks::ByteLock& temporary_lock) {
    // A record this handle holds is already ours; any other is locked just for the write.
    if (!holds_lock(recno) &&
        !temporary_lock.acquire(dbf_.fd(), locks::record_offset(recno), locks::Patience::Short))
        throw locks::refused(ErrorCode::RecordLocked, dbf_.fd(), {context()});
    require_files_in_place();
}

Record TableCore::read_live(uint32_t recno) {
    Record stored = read(recno);
    if (stored.deleted()) throw EDBEngineError(ErrorCode::RecordDeleted, {context()});
    return stored;
}

void TableCore::update(uint32_t recno, const Record& before, const Record& after) {
    require_writable();
    require_record(recno);
    if (after.bytes().size() != header_.record_length)
        throw EDBEngineError(ErrorCode::RecordSizeMismatch, {context()});
    locks::ByteLock temporary_lock;
    lock_for_write(recno, temporary_lock);
    // Under the record lock the record cannot change any more: what it holds now decides
    // whether keys change.
    const Record stored = read_live(recno);
    const bool keys_change = std::any_of(tags_.begin(), tags_.end(), [&](const TagHandle& tag) {
        return key_of(tag, stored) != key_of(tag, after);
    });
    // A new key is judged against every record, others' newest appends included: the append
    // lock keeps appends out, and the count is read again under it.
    locks::ByteLock append_lock;
    if (keys_change && !batch_) append_lock = lock_append();
    IndexUpdate update(*this);
    if (keys_change) count_ = count_on_disk();
    struct KeyChange {
        const TagHandle* tag;
        std::string old_key, new_key, before_key;
    };
    std::vector<KeyChange> changes;
    for (const TagHandle& tag : tags_) {
        KeyChange c{&tag, key_of(tag, stored), key_of(tag, after), key_of(tag, before)};
        if (c.old_key == c.new_key) continue;
        check_unique(tag, c.new_key, recno);
        changes.push_back(std::move(c));
    }

    records().write_record(recno, after.bytes(), stored.bytes()[0]);
    sync_table();

    for (const KeyChange& c : changes) {
        mdx::TreeEditor editor(*mdx_, c.tag->slot);
        // The stored image is what the index should hold; the caller's image is the fallback
        // when the index had fallen behind the file.
        if (!editor.erase(c.old_key, recno) && c.before_key != c.old_key)
            editor.erase(c.before_key, recno);
        if (c.tag->unique)
            for (uint32_t stale : editor.find_all(c.new_key))
                if (stale == recno || !entry_valid(*c.tag, stale, c.new_key))
                    editor.erase(c.new_key, stale);
        editor.insert(c.new_key, recno);
        update.touched(c.tag->slot);
    }
    update.finish();
}

bool TableCore::remove(uint32_t recno) {
    require_writable();
    require_record(recno);
    locks::ByteLock temporary_lock;
    lock_for_write(recno, temporary_lock);
    IndexUpdate update(*this);
    const Record stored = read(recno);
    if (stored.deleted()) return false;
    records().mark_deleted(recno);
    sync_table();
    for (const TagHandle& tag : tags_) {
        mdx::TreeEditor(*mdx_, tag.slot).erase(key_of(tag, stored), recno);
        update.touched(tag.slot);
    }
    update.finish();
    return true;
}

void TableCore::lock_record(uint32_t recno) {
    require_writable();
    require_record(recno);
    if (holds_lock(recno)) return;
    if (!locks::try_lock(dbf_.fd(), locks::record_offset(recno), 1, locks::Patience::Short))
        throw locks::refused(ErrorCode::RecordLocked, dbf_.fd(), {context()});
    try {
        require_files_in_place();
    } catch (const EDBEngineError&) {
        locks::unlock(dbf_.fd(), locks::record_offset(recno), 1);
        throw;
    }
    record_locks_.insert(recno);
}

void TableCore::unlock_record(uint32_t recno) {
    if (record_locks_.erase(recno)) locks::unlock(dbf_.fd(), locks::record_offset(recno), 1);
}

void TableCore::refresh() {
    if (replaced_file()) return reopen();
    read_header(mode_);
    if (mdx_) {
        // Damage is judged again by the next read under the lock: a verdict given by mistake
        // does not outlive a refresh.
        mdx_->forget_damage();
        reload_index();
    }
    ++generation_;
}

}  // namespace engine::detail

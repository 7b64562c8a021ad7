#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_info.h"
#include "engine/index_cursor.h"
#include "engine/record.h"
#include "engine/record_batch.h"
#include "engine/tag_handle.h"
#include "engine/write_state.h"

namespace engine {

namespace detail {
class TableCore;
}

// An open dBASE IV table (.dbf) with its production index (.mdx beside it, same base name,
// extension MDX in any letter case). Opened shared: other programs may read and write the same
// files at the same time; record locks and short header/index locks keep them apart.
//
// Every write is on disk when it returns, and is ordered so that the files still open if the
// process dies in the middle (record, end-of-file marker, record count, then the index).
// Errors are EDBEngineError. Move-only; closing releases every lock.
class Table {
  public:
    // Opens an existing table for reading and writing, or for reading only when the file may
    // only be read. Never creates, truncates or compacts anything.
    static Table open(const std::filesystem::path& path);
    // Opens a table only to read its records out (a backup), read-only: an index file that
    // cannot be read is left aside (the table then has no tags), and a record count larger
    // than the file is taken as what the file holds (see counted_records_missing).
    static Table open_for_backup(const std::filesystem::path& path);

    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    ~Table();

    // True when the table may not be modified: the files may only be read, or the index holds
    // something the engine cannot keep up to date (writes then fail with an engine error).
    bool read_only() const;
    // Why the table may not be modified, in the engine's words; nothing when it may be.
    std::optional<std::string> read_only_reason() const;
    // The table file's absolute path.
    const std::filesystem::path& path() const;
    // The production index file's path, when there is one.
    const std::optional<std::filesystem::path>& index_path() const;

    const std::vector<FieldInfo>& fields() const;
    // Position of the field with this name, letter case ignored.
    std::optional<size_t> field_index(std::string_view name) const;

    // The production index's tag with this name, letter case ignored; nullopt when there is no
    // index file or no such tag.
    std::optional<TagHandle> find_tag(std::string_view name) const;
    std::vector<TagHandle> tags() const;

    // Number of records in the table (deleted ones included), as of the last refresh or write.
    uint32_t record_count() const;
    // How many records the table file's header counts now that the file does not hold (it was
    // cut short); 0 normally.
    uint32_t counted_records_missing();
    // Whole records past the record count: those of an append that was cut short before it
    // counted them, or of one another program is making now (see write_state).
    uint32_t records_past_count();
    // Whether another program is writing, and the files' sizes and times, so that a reader that
    // takes no lock can tell whether anyone wrote while it read.
    WriteState write_state();

    // Reads record recno (1-based) from the file, as it is there now.
    Record read(uint32_t recno);
    // Reads record recno, which must be live: fails with RecordDeleted when it was deleted.
    Record read_live(uint32_t recno);
    // A new live record with every field blank.
    Record blank_record() const;
    // The key a record has in a tag (its key field's bytes).
    std::string key_of(const TagHandle& tag, const Record& record) const;

    // An ordered cursor over a tag, not yet positioned.
    IndexCursor cursor(const TagHandle& tag);

    // The first entry in tag order whose record is live and whose value of `field` equals
    // `utf8_text` ignoring letter case by code page 1250's rules. The comparison is against the
    // whole field: "SP9" does not match "SP9ABC", '*' is an ordinary character, and an empty
    // text matches a blank field. A text the code page cannot hold matches nothing. When
    // `field` is the tag's key field only the index and the matching records are read.
    std::optional<Entry> locate_case_insensitive(const TagHandle& tag, size_t field,
                                                 std::string_view utf8_text);
    // The same search answered by reading every key of the tag in order (every record, for
    // another field): slow, but plain; what the search above is checked against.
    std::optional<Entry> scan_case_insensitive(const TagHandle& tag, size_t field,
                                               std::string_view utf8_text);

    // Whole-table reads, for work that passes over every record once (an export): faster than
    // a cursor and a read per record, because the files are read through read-only mappings
    // where the system allows (a file another program cuts short meanwhile is then read as it
    // is). `visit` gets each record with its number; the Record is reused between calls, and
    // returning false stops the pass.
    using RecordVisit = std::function<bool(uint32_t recno, const Record& record)>;
    // The records in tag order: those a cursor stops at (live, holding the entry's key), once
    // per entry. The scan reads the index in parts, each under the read guard (writers wait
    // for one part at most), and goes on after the last entry it handed out. Returns how many
    // entries led to records the file no longer holds (it was cut short under the scan).
    // A damaged index ends the scan with IndexCorrupt (IndexLocked when another program kept
    // changing it); what was handed out until then stands.
    uint32_t scan_tag(const TagHandle& tag, const RecordVisit& visit);
    // Records 1 to the record count in record order, deleted ones included. Returns how many
    // counted records the file no longer holds (it was cut short under the scan).
    uint32_t scan_records(const RecordVisit& visit);

    // Adds a record at the end of the table and its keys to every tag; returns its number.
    // A key already held by a live record in a unique tag is refused (KeyViolation) before
    // anything is written.
    uint32_t append(const Record& record);
    // Adds many records at the end of the table, in their order, and their keys to every tag.
    // `recnos` gets each record's number, or 0 for a record a unique tag refused: its key is
    // held by a live record, or by an earlier record of the batch. Holds the append and index
    // locks while it works, so it may not run inside a WriteBatch.
    //
    // A batch that is large next to the table goes in whole or not at all: the records are
    // written past the record count with large writes and each tag's new tree is built
    // bottom-up past the end of the index (nobody reads either yet), then the count is
    // written, then the new trees are linked at their roots and the old blocks freed; each
    // step is synced before the next. A failed write takes everything back (recnos is then
    // empty). A small batch goes in record by record as append() does, with one sync at the
    // end; when one fails, the records numbered in recnos went in.
    void append_all(const RecordBatch& records, std::vector<uint32_t>& recnos);
    // Replaces record recno. `before` is the image read under the record lock (the caller
    // normally holds it; otherwise the lock is taken for the write). The index changes only
    // where a key changed; a duplicate key in a unique tag is refused before anything is
    // written. Fails with RecordDeleted when the record was deleted meanwhile.
    void update(uint32_t recno, const Record& before, const Record& after);
    // Marks record recno deleted and removes its keys. Returns false when it was already
    // deleted (nothing is written then). Takes the record lock if this table does not hold it.
    bool remove(uint32_t recno);

    // Record locks, shared with every program using the dBASE byte-range locking scheme.
    // lock_record fails with RecordLocked when another handle or program holds the lock.
    // Locking a record this table already holds does nothing.
    void lock_record(uint32_t recno);
    void unlock_record(uint32_t recno);
    bool holds_lock(uint32_t recno) const;

    // Drops every cached header and index page, so the next reads see what others wrote.
    void refresh();

    // Before it appends, a writer indexes the counted records it finds at the end of the table
    // without their keys (an import cut short, records another program appended without keeping
    // the index), each whose key is free. Those whose key another record holds stay out of the
    // index; this gives one sentence on each, found since the last call.
    std::vector<std::string> take_notes();

    // Groups the reads of one operation (filling or moving a window of records, a search): for
    // its length the table holds the index lock shared (writers wait until it ends, so keep it
    // to one operation), no other program's change is seen half made, and the files are
    // checked for others' changes once, at the first read that uses the cache. When the lock
    // cannot be had (a batch of ours between its changes, a program holding it for long), the
    // reads go on and are checked at every step instead. See README.md, "Reading beside
    // writers". Nestable; must not outlive its table.
    class ReadScope {
      public:
        explicit ReadScope(Table& table);
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
        ~ReadScope();

      private:
        detail::TableCore* core_;
    };

    // Groups many writes, for imports: while it lives the table holds its append and index
    // locks (other writers wait, then fail), and the files are synced once at the end instead
    // of after every write. The writes keep their crash-safe order; what a crash loses is at
    // most the writes since the batch began. Not nestable.
    class WriteBatch {
      public:
        explicit WriteBatch(Table& table);
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
        // Ends the batch like commit(), ignoring sync errors (call commit() to see them).
        ~WriteBatch();
        // Syncs both files and releases the locks.
        void commit();

      private:
        detail::TableCore* core_;
        bool open_ = true;
    };

  private:
    explicit Table(std::unique_ptr<detail::TableCore> core);
    std::unique_ptr<detail::TableCore> core_;
};

}  // namespace engine

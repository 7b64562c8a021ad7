#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dbf_header.h"
#include "engine/dbf_records.h"
#include "engine/file_io.h"
#include "engine/locks.h"
#include "engine/mdx_file.h"
#include "engine/read_guard.h"
#include "engine/record.h"
#include "engine/record_batch.h"
#include "engine/tag_handle.h"

namespace engine {
class FoldedMatch;
}

namespace engine::detail {

// How strictly an opened table is checked: the program refuses damaged headers, the checking
// tool wants to see as much as it can and report it.
enum class OpenMode {
    Program,  // the program: damaged headers are errors
    Inspect,  // the checking tool: read only, as much as can be read
    Repair,   // rebuilding the index: an unreadable index file is left aside
    Backup,   // copying the records out: read only, an unreadable index file is left aside
};

// The state behind a Table: the table file and its header, the production index, the record
// locks held, and a generation number that changes whenever cached index pages may be stale.
class TableCore {
  public:
    static std::unique_ptr<TableCore> open(const std::filesystem::path& path,
                                           OpenMode mode = OpenMode::Program);

    // ---- reading
    const std::filesystem::path& path() const { return path_; }
    const std::optional<std::filesystem::path>& index_path() const { return index_path_; }
    const DbfHeader& header() const { return header_; }
    const std::shared_ptr<const RecordLayout>& layout() const { return layout_; }
    bool read_only() const { return read_only_reason().has_value(); }
    // Why the table may not be written: the files may only be read, the index cannot be kept
    // up to date, or damage was found in it.
    std::optional<std::string> read_only_reason() const;
    uint32_t record_count() const { return count_; }
    const std::vector<TagHandle>& tags() const { return tags_; }
    std::optional<TagHandle> find_tag(std::string_view name) const;
    std::optional<size_t> field_index(std::string_view name) const;

    Record read(uint32_t recno);
    // Reads a record that must be live: RecordDeleted when another program deleted it.
    Record read_live(uint32_t recno);
    // True when an index entry stands for a record as it is now: the record exists, is not
    // deleted, and its key field still holds the key. Entries failing this are leftovers (of
    // other writers, or of a write that was cut short) and are passed over.
    bool entry_valid(const TagHandle& tag, uint32_t recno, std::string_view key);
    std::string key_of(const TagHandle& tag, const Record& record) const;

    mdx::MdxFile& index() { return *mdx_; }
    bool has_index() const { return mdx_ != nullptr; }
    // Changes whenever the index may have changed (our writes, refresh, others' writes seen).
    uint64_t generation() const { return generation_; }
    // Before a read that uses cached index blocks: drops what is cached when the index
    // changed on disk since it was read (its stamp differs). Inside a read scope under the
    // shared index lock only the first call checks: nobody can change it meanwhile.
    void revalidate(const TagHandle& tag);
    // A read scope holds the read guard (the shared index lock, see read_guard.h) from its
    // first begin to its last end. Every read of the index runs inside one.
    void begin_read_scope();
    void end_read_scope();
    class ScopedRead {
      public:
        explicit ScopedRead(TableCore& table) : table_(table) { table_.begin_read_scope(); }
        ~ScopedRead() { table_.end_read_scope(); }
        ScopedRead(const ScopedRead&) = delete;
        ScopedRead& operator=(const ScopedRead&) = delete;

      private:
        TableCore& table_;
    };
    // True when what is read now may be judged: no writer can be half-way through a change.
    bool reads_judged() const { return mdx_ && mdx_->reads_judged(); }
    // Lets the writers that waited in, then takes the read guard again and drops what is
    // cached when the index changed (before a read is tried again).
    void renew_read_guard();
    // In a batch, between two records: when a reader waits for the index lock, lets it have
    // the lock for one read, then takes it back (reading the index headers again).
    void let_waiting_readers_in();
    // Runs `read` (which must start afresh each time) so that it never acts on another
    // program's change half made: inside a read scope, and again when the index changed while
    // it read or when it met damage that was not judged under the lock. Damage met under the
    // lock is thrown; a read that never stays still ends in IndexLocked.
    void guarded_read(const std::function<void()>& read);

    std::optional<Entry> locate_case_insensitive(const TagHandle& tag, size_t field,
                                                 std::string_view utf8_text);
    // The same answer by reading every key of the tag (see Table::scan_case_insensitive).
    std::optional<Entry> scan_case_insensitive(const TagHandle& tag, size_t field,
                                               std::string_view utf8_text);
    // Whole-table reads (see Table::scan_tag, Table::scan_records).
    using RecordVisit = std::function<bool(uint32_t recno, const Record& record)>;
    uint32_t scan_tag(const TagHandle& tag, const RecordVisit& visit);
    uint32_t scan_records(const RecordVisit& visit);

    // ---- writing
    uint32_t append(const Record& record);
    // Appends a batch, merged into the index in one pass when it is large next to the table,
    // else record by record (see Table::append_all).
    void append_all(const RecordBatch& records, std::vector<uint32_t>& recnos);
    void update(uint32_t recno, const Record& before, const Record& after);
    bool remove(uint32_t recno);
    void lock_record(uint32_t recno);
    void unlock_record(uint32_t recno);
    bool holds_lock(uint32_t recno) const { return record_locks_.count(recno) != 0; }
    // Reads the headers again and drops every cached block; when another program replaced the
    // table (or removed its index) meanwhile, opens the files the names lead to now, judged as
    // at opening (table_reopen.cpp).
    void refresh();
    // What writes since the last call found and left as it was (counted records whose key
    // another record holds), one sentence each.
    std::vector<std::string> take_notes() { return std::exchange(notes_, {}); }

    // Write batches: the append and index locks are held from begin to end, and the files are
    // synced once at the end instead of after every write.
    void begin_batch();
    void end_batch();

    // The table file (for the tools that rebuild the index).
    File& table_file() { return dbf_; }
    DbfRecords records() { return DbfRecords(dbf_, header_); }
    // Whole records past the record count that start like records (' ' or '*'): the records of
    // an append cut short before it counted them. Counted up to the first that does not.
    uint32_t records_past_count();
    // The first byte of the record area (records 1..count) that lies in a hole of the file
    // (never written, reads as zeros), if any.
    std::optional<uint64_t> first_hole_in_records();
    // Builds the message context line naming this table.
    std::string context() const;

  private:
    class IndexUpdate;
    std::optional<Entry> locate_ignoring_case(const TagHandle& tag, size_t field,
                                              std::string_view utf8_text, bool by_scan);
    // The case-insensitive search of a tag's own key by seeking the keys that can match
    // (table_locate.cpp). Not decided when the tag does not behave as an ordered tree should
    // (keys out of order) or the text has too many forms to seek: the scan answers then.
    struct VariantSearch {
        bool decided = false;
        std::optional<Entry> found;
    };
    VariantSearch seek_case_variants(const TagHandle& tag, std::string_view text);
    // The leaf scan of locate_case_insensitive: the first valid entry whose key matches.
    void scan_for(const TagHandle& tag, const FoldedMatch& matches, std::optional<Entry>& found);
    struct Batch {
        locks::ByteLock append;
        locks::ByteLock index;
        // Held shared while the index is whole between the batch's changes: readers may read
        // then (locks::kReadersWelcome).
        locks::ByteLock welcome;
        bool table_dirty = false;
        bool index_dirty = false;
    };

    // Takes the record's lock for one write unless this handle holds it (RecordLocked when
    // another does); `temporary_lock` releases it when the write is done.
    void lock_for_write(uint32_t recno, locks::ByteLock& temporary_lock);
    locks::ByteLock lock_index();
    locks::ByteLock lock_append();
    // The header byte, held while the count changes.
    locks::ByteLock lock_header();
    void sync_table();
    void sync_index();
    // A batch's change of the index begins (readers are no longer welcome) and ends.
    void close_to_readers();
    void open_to_readers();

    TableCore() = default;
    void read_header(OpenMode mode);
    void open_index();
    void describe_tags();
    void require_writable() const;
    // Under a write's lock: refuses the write (TableReplaced) when the table's name leads to
    // another file or nowhere, or the index's name nowhere. What this handle wrote to a file
    // that no longer has its name would be lost. (An index renamed over ours is a rebuilt one:
    // the index lock opens it.)
    void require_files_in_place();
    // The name, table or index, that no longer leads to the file open here.
    std::optional<std::filesystem::path> replaced_file() const;
    // Takes the state of a fresh open of the same path, keeping the record layout it shares
    // with records already read (the structure must not have changed).
    void reopen();
    // Fails with RecordNotFound unless recno is a record (the count is read again first when
    // recno lies past the one known).
    void require_record(uint32_t recno);
    // Re-reads the record count under the append or header lock.
    uint32_t count_on_disk();
    // The count as the file has it now, for readers that meet an entry past the count they
    // know (another program appended since).
    void refresh_count();
    // Refuses to append while whole records lie past the record count: they are records of an
    // append that was cut short, and writing there would overwrite one.
    void refuse_records_past_count(uint32_t count);
    // Counted records left without their keys at the end of the table (an append or a batch
    // cut between its count and its keys, another program's appends that do not keep the
    // index): the next writer indexes each whose key no live record holds, and notes the others.
    void complete_interrupted_append(uint32_t count, IndexUpdate& update);
    // The same as a change of its own, before others (under a write batch's locks).
    void complete_interrupted_append(uint32_t count);
    // Takes back an append whose index step failed: count and end-of-file as they were.
    void undo_append(uint32_t recno, const std::string& count_field);
    // Re-reads the index headers (or the rebuilt file) and drops every cached block.
    void reload_index();
    void check_unique(const TagHandle& tag, const std::string& key, uint32_t self);
    // The two ways of append_all. append_merged returns false, having written nothing, when
    // the index cannot be merged with (its keys are out of order).
    bool append_merged(const RecordBatch& records, uint32_t count, std::vector<uint32_t>& recnos);
    void append_one_by_one(const RecordBatch& records, std::vector<uint32_t>& recnos);
    [[noreturn]] void key_violation(const TagHandle& tag, const std::string& key) const;

    std::filesystem::path path_;
    OpenMode mode_ = OpenMode::Program;
    File dbf_;
    DbfHeader header_;
    std::shared_ptr<const RecordLayout> layout_;
    uint32_t count_ = 0;
    std::optional<std::filesystem::path> index_path_;
    std::unique_ptr<mdx::MdxFile> mdx_;
    std::vector<TagHandle> tags_;
    std::optional<std::string> read_only_reason_;
    std::set<uint32_t> record_locks_;
    std::unique_ptr<Batch> batch_;
    uint64_t generation_ = 1;
    std::vector<std::string> notes_;  // what writes found and left as it was, for the caller
    uint32_t verified_last_ = 0;      // record count at which the last record's keys were checked
    int read_scopes_ = 0;
    uint64_t checked_in_scope_ = 0;  // one bit per tag slot checked in the current scope
    IndexReadGuard guard_;
};

// The production index file beside a table: same base name, extension MDX in any letter case.
std::optional<std::filesystem::path> find_production_index(const std::filesystem::path& table);

}  // namespace engine::detail

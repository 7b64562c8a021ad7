#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/field_info.h"
#include "engine/record.h"

namespace engine {

// The definition of one index tag on a single character field.
struct TagSpec {
    std::string name;   // tag name, at most 10 characters (stored upper case)
    std::string field;  // the key field's name
    bool unique = true;
};

// Creates a new, empty dBASE IV table (language driver: code page 1250) and, when `tag` is
// given, its production index <BASENAME>.MDX with that one tag. Field offsets are worked out
// here (the offsets in `fields` are ignored). Fails with TableExists when the table file
// exists.
void create(const std::filesystem::path& path, const std::vector<FieldInfo>& fields,
            const TagSpec& tag);
void create(const std::filesystem::path& path, const std::vector<FieldInfo>& fields);

// One disagreement found by check().
struct Finding {
    enum class Kind {
        FileSize,      // record count and file size disagree, records past the count, holes
        HeaderFlag,    // odd header flags (transaction, index flag without index file ...)
        RecordFlag,    // a deletion flag that is neither ' ' nor '*'
        MissingKey,    // a live record without its key
        ExtraKey,      // a key pointing at no record, past the count, or twice at one record
        KeyMismatch,   // a key whose bytes differ from the record's field
        Order,         // keys out of order, or a separator that is not its subtree's greatest
        DuplicateKey,  // the same key twice among live records of a unique tag
        Structure,     // bad page pointer, key count, loop, lost or doubly used block
        // Information only, not a fault: a deleted record whose key is still indexed. dBASE
        // keeps those keys until the table is packed; readers pass over them.
        DeletedKey,
        // Information only: the table declares no code page (header byte 29 is 0). The engine
        // reads it as 1250; other programs guess, and may guess wrong.
        CodePage,
        // The records and the index were not judged: other programs kept writing while the
        // check ran. Comes only with findings their writing cannot explain (header flags).
        Unjudged,
    };
    Kind kind;
    std::string text;  // one line, in English, naming the tag/record/page concerned
    // True when reindex mends what this finding tells of.
    bool reindex_mends = false;

    // False for findings that tell of a sound table (DeletedKey, CodePage).
    bool is_fault() const { return kind != Kind::DeletedKey && kind != Kind::CodePage; }
};

// The most records check() and reindex() take at once. The keys they sort take bounded memory
// (spilled to temporary files); check also keeps a dozen bytes per record (what the index says
// of each), some 120 MB at this count.
constexpr uint32_t kMaxRecordsAtOnce = 10'000'000;

// Compares the table file with itself and with its production index; empty when all agree.
// Fails (EDBEngineError) only when the files cannot be opened or their headers are unusable,
// or the table holds more than kMaxRecordsAtOnce records.
std::vector<Finding> check(const std::filesystem::path& path);

// What reindex() found and mended besides the index itself.
struct ReindexReport {
    // The record count disagreed with the whole records the file holds (an append cut short
    // after its record, or a count past the end of the file) and was set from .first to
    // .second.
    std::optional<std::pair<uint32_t, uint32_t>> count_restored;
    // Live records holding the same key in a unique tag: the index keeps the first by record
    // number and leaves the others out, until all but one are deleted.
    struct Duplicate {
        std::string tag;
        std::string key;  // UTF-8, without trailing blanks
        uint32_t indexed = 0;
        std::vector<uint32_t> left_out;
    };
    std::vector<Duplicate> duplicates;
    // The table no longer named its index (header byte 28 cleared, as a spreadsheet leaves it
    // when it saves the table) although the index file lay beside it: the new index is named.
    bool index_named_again = false;
    // The table declared no code page (header byte 29 was 0, read as 1250): it now declares
    // Windows-1250 (0xC8), so that other programs decode its text right.
    bool code_page_declared = false;
};

// Rebuilds the production index from the live records, keeping its tags' definitions, and
// first sets the record count to the whole records the file holds; a table that declared no
// code page declares 1250 afterwards. The new index is built in
// a temporary file beside the old one, with its access rights, and renamed over it, so a
// crash leaves either. Holds the table and index locks while it works. Refuses a table whose
// record area has holes (parts never written) or more than kMaxRecordsAtOnce records.
ReindexReport reindex(const std::filesystem::path& path);
// Builds a new production index with the one tag `tag`, replacing any index the table has (its
// other tags are dropped). For a table whose index is missing or beyond repair.
ReindexReport reindex(const std::filesystem::path& path, const TagSpec& tag);

// Fast creation of a large table: records are written in order with large writes, and the
// index is built bottom-up from the sorted keys at the end. Duplicate keys in a unique tag
// fail finish() with KeyViolation and leave no table behind.
class BulkLoader {
  public:
    // Starts a new table as create() does; the files appear only when finish() succeeds.
    BulkLoader(const std::filesystem::path& path, const std::vector<FieldInfo>& fields,
               const TagSpec& tag);
    BulkLoader(BulkLoader&&) noexcept;
    BulkLoader& operator=(BulkLoader&&) noexcept;
    // Without finish(), removes what it wrote.
    ~BulkLoader();

    // A blank record of the new table's layout, to fill with Record::set.
    Record blank_record() const;
    // Writes this date instead of today's into every date field of both files (table header,
    // index header and tag), so that the same input gives byte-identical files.
    void set_date(int year, int month, int day);
    // Adds one record; returns its record number.
    uint32_t add(const Record& record);
    // Writes the header, builds the index, syncs and puts the files in place.
    void finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine

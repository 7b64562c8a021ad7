/*
 * Checks a table file and its multiple index for damage, writing nothing beside them, and returns
 * findings capped per kind. check() opens the table for inspection and runs check_files() in
 * passes, keeping a pass with faults only when the write state read before and after it shows no
 * other writer. After kPasses busy passes, only header and code-page findings stand. check_files()
 * compares record count, file size and deletion flags. Then, for each tag, TreeCheck walks the
 * tree once, marking blocks in a use vector shared by all tags and noting each record's entries
 * and key, and check_records_against_tag() compares those notes with the records. check_blocks()
 * finally accounts for the remaining blocks through the free list.
 */
#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <utility>

#include "engine/admin_support.h"
#include "engine/byte_order.h"
#include "engine/codepage1250.h"
#include "engine/engine_error.h"
#include "engine/entry_sorter.h"
#include "engine/interrupt.h"
#include "engine/io_faults.h"
#include "engine/key_compare.h"
#include "engine/mdx_tag.h"
#include "engine/table_admin.h"
#include "engine/table_core.h"
#include "engine/write_state.h"

namespace engine {

namespace {

using Kind = Finding::Kind;

// Findings of one check, at most kPerKind of each kind (a damaged index could otherwise make
// millions), with a closing count of those left out.
class Findings {
  public:
    // The two-argument form takes the default from the kind; the three-argument form lets a
    // finding say otherwise, as the hole and unfinished-transaction findings do by passing false.
    void add(Kind kind, std::string text) { add(kind, std::move(text), reindex_mends(kind)); }
    void add(Kind kind, std::string text, bool mends) {
        // The count keeps rising past kPerKind so that take() can report how many were left out:
        // with kPerKind at 100, a kind met 250 times lists 100 findings, and take() adds "... and
        // 150 more findings of this kind."
        if (++counts_[kind] <= kPerKind) list_.push_back({kind, std::move(text), mends});
    }
    // The closing lines follow every listed finding, in the map's order of kinds. The list is
    // moved out, so a Findings gives its findings once.
    std::vector<Finding> take() {
        for (auto [kind, count] : counts_)
            if (count > kPerKind)
                list_.push_back(
                    {kind,
                     "... and " + std::to_string(count - kPerKind) + " more findings of this kind.",
                     reindex_mends(kind)});
        return std::move(list_);
    }

  private:
    // What a rebuild mends, by kind; the exceptions say so where they are found.
    static bool reindex_mends(Kind kind) {
        return kind != Kind::RecordFlag && kind != Kind::DuplicateKey && kind != Kind::DeletedKey &&
               kind != Kind::Unjudged;
    }

    static constexpr size_t kPerKind = 100;
    std::vector<Finding> list_;
    std::map<Kind, size_t> counts_;
};

// Keys are blank-padded to their length, so trailing blanks are dropped for messages: a key "AB  "
// shows as 'AB'.
std::string shown(std::string_view key) {
    std::string text = cp1250::to_utf8(key);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return "'" + text + "'";
}

// What the walk of one tag learned about every record.
struct TagIndexOf {
    // Saturating at 255 keeps a record that many entries point at from wrapping back to zero and
    // passing as unindexed.
    std::vector<uint8_t> entries;  // entries per record number (saturating)
    std::string keys;              // the key of each record's (first) entry, key_length apart
};

// Walks one tag's tree: every block once, checking counts, pointers, depth, order and the
// separators, and noting each entry's record.
class TreeCheck {
  public:
    TreeCheck(mdx::MdxFile& file, const TagHandle& tag, uint32_t record_count,
              std::vector<uint8_t>& block_use, Findings& findings)
        : file_(file),
          tag_(tag),
          g_(file.tags()[tag.slot].geometry),
          count_(record_count),
          use_(block_use),
          out_(findings) {
        // One slot more than the count, so a record number indexes both arrays directly; slot 0 is
        // never noted, since record 0 is reported as nonexistent. Keys start as blanks.
        seen_.entries.assign(size_t{record_count} + 1, 0);
        seen_.keys.assign((size_t{record_count} + 1) * tag.key_length, ' ');
    }

    TagIndexOf run() {
        // The walk starts at the root named in the tag's header, at depth 0. node() returns each
        // subtree's greatest key upward, which the separator check needs.
        node(file_.tags()[tag_.slot].header.root, 0);
        return std::move(seen_);
    }

  private:
    std::string where(uint32_t page) const {
        return "Tag " + tag_.name + ", page " + std::to_string(page) + ": ";
    }

    // Returns the greatest key below `page`, or nullopt when nothing usable is there.
    std::optional<std::string> node(uint32_t page, size_t depth) {
        const auto& h = file_.header();
        // A page that fails here is never marked, so it does not touch use_.
        if (!mdx::valid_block_page(page, h)) {
            out_.add(Kind::Structure, where(page) + "outside the file or not on a block boundary.");
            return std::nullopt;
        }
        // The block number counts whole blocks past the header pages: with 4 header pages and 2
        // pages per block, page 10 would be block 3.
        const size_t block = (page - mdx::kHeaderPages) / h.block_pages;
        // use_ is shared by every tag and holds the tag header blocks, so a block met again means
        // a cycle or two owners; returning also stops an endless walk. Blocks past use_'s end are
        // not tracked.
        if (block < use_.size() && use_[block]) {
            out_.add(Kind::Structure,
                     where(page) + "reached twice (a loop, or a block with two owners).");
            return std::nullopt;
        }
        if (block < use_.size()) use_[block] = 1;
        // The depth limit bounds the recursion even where use_ cannot see a loop, as among blocks
        // past its end.
        if (depth >= mdx::kMaxDepth) {
            out_.add(Kind::Structure, where(page) + "the tree is too deep.");
            return std::nullopt;
        }
        std::string data;
        try {
            data = file_.read_run(page, 1);
        } catch (const EDBEngineError&) {
            out_.add(Kind::Structure, where(page) + "lies past the end of the file.");
            return std::nullopt;
        }
        // Only a block that NodeView::check accepts is read through a view, so the accessors below
        // see sound counts.
        if (auto reason = mdx::NodeView::check(data, g_)) {
            out_.add(Kind::Structure, where(page) + *reason + ".");
            return std::nullopt;
        }
        const mdx::NodeView v(data, g_);
        if (v.leaf()) return leaf(page, v, depth);
        // An overfull branch is noted, but the walk goes on, since the block passed check().
        if (v.count() > g_.interior_capacity())
            out_.add(Kind::Structure, where(page) + "branch holds " + std::to_string(v.count()) +
                                          " keys, more than other readers accept.");
        std::optional<std::string> greatest;
        // Children are walked left to right, so leaves arrive in tree order, as last_ needs. Each
        // child but the rightmost has a separator, which must equal that child's greatest key; a
        // child that yields nothing is passed over rather than reported again.
        for (size_t i = 0; i < v.child_count(); ++i) {
            auto below = node(v.child(i), depth + 1);
            if (below) greatest = below;
            if (i < v.count() && below && compare_keys(*below, v.key(i)) != 0)
                out_.add(Kind::Order, where(page) + "separator " + shown(v.key(i)) +
                                          " is not the greatest key below it (" + shown(*below) +
                                          ").");
        }
        return greatest;
    }

    std::optional<std::string> leaf(uint32_t page, const mdx::NodeView& v, size_t depth) {
        // The first leaf sets the depth; every later one must match it.
        if (leaf_depth_ && *leaf_depth_ != depth)
            out_.add(Kind::Structure, where(page) + "leaves stand at different depths.");
        leaf_depth_ = depth;
        for (uint32_t i = 0; i < v.count(); ++i) {
            const std::string_view key = v.key(i);
            const uint32_t recno = v.pointer(i);
            // last_ carries over from leaf to leaf, so an order fault across a leaf boundary is
            // caught as well. Entries compare by key, then record number.
            if (last_) {
                const int order = compare_entries(last_->first, last_->second, key, recno);
                if (order > 0)
                    out_.add(Kind::Order, where(page) + "key " + shown(key) + " (record " +
                                              std::to_string(recno) + ") comes after " +
                                              shown(last_->first) + ".");
            }
            // last_ follows every entry, even a misplaced one or one pointing past the count, so
            // each entry is compared only with its neighbour.
            last_ = {std::string(key), recno};
            // Record 0 and numbers past the count have no slot to note in.
            if (recno == 0 || recno > count_) {
                out_.add(Kind::ExtraKey, where(page) + "key " + shown(key) + " points at record " +
                                             std::to_string(recno) + ", which does not exist.");
                continue;
            }
            uint8_t& n = seen_.entries[recno];
            // Only the first entry's key is kept; later entries of the same record only raise the
            // count, which is then reported as indexed more than once.
            if (n == 0) seen_.keys.replace(size_t{recno} * tag_.key_length, tag_.key_length, key);
            if (n < 255) ++n;
        }
        // Leaves hold their entries in order, so the last key is the leaf's greatest; an empty
        // leaf gives nothing to the separator check.
        return v.count() > 0 ? std::optional<std::string>(std::string(v.key(v.count() - 1)))
                             : std::nullopt;
    }

    mdx::MdxFile& file_;
    const TagHandle& tag_;
    const mdx::NodeGeometry& g_;
    uint32_t count_;
    std::vector<uint8_t>& use_;
    Findings& out_;
    TagIndexOf seen_;
    std::optional<size_t> leaf_depth_;
    std::optional<std::pair<std::string, uint32_t>> last_;
};

// Reads every record once and judges it against what the tree walk noted for its number.
void check_records_against_tag(detail::TableCore& table, const TagHandle& tag,
                               const TagIndexOf& seen, const std::vector<bool>& deleted,
                               Findings& out) {
    const FieldInfo& field = table.header().fields[tag.key_field];
    // Keys of live records, sorted afterwards to find the same key held twice.
    // A check writes nothing beside the table (its folder may be read-only): what does not
    // fit in memory waits in the temporary folder.
    EntrySorter live_keys(std::filesystem::temp_directory_path() / "eterspis-check", field.length);
    admin::for_each_record(
        table.table_file(), table.header(), table.record_count(),
        [&](uint32_t recno, std::string_view bytes) {
            // The field is put in the form the tree holds keys in, so that compare_keys can match
            // the two.
            const std::string key =
                normalized_key(bytes.substr(field.offset, field.length), field.length);
            const uint8_t n = seen.entries[recno];
            const std::string_view indexed =
                std::string_view(seen.keys).substr(size_t{recno} * tag.key_length, tag.key_length);
            const std::string where =
                "Tag " + tag.name + ", record " + std::to_string(recno) + ": ";
            // Deleted records return before the unique-key gathering, so a deleted record sharing
            // a key with a live one is no duplicate.
            if (deleted[recno]) {
                // dBASE keeps these keys until the table is packed: sound, and passed over.
                if (n > 0) out.add(Kind::DeletedKey, where + "deleted; its key is still indexed.");
                return;
            }
            // Only unique tags need the sorted pass; the sorter brings equal keys side by side.
            if (tag.unique) live_keys.add(key, recno);
            if (n == 0) {
                out.add(Kind::MissingKey, where + "its key " + shown(key) + " is not indexed.");
            } else {
                if (n > 1)
                    out.add(Kind::ExtraKey, where + "indexed " + std::to_string(n) + " times.");
                // The noted key is compared only when the record has an entry; otherwise the slot
                // still holds blanks.
                if (compare_keys(indexed, key) != 0)
                    out.add(Kind::KeyMismatch, where + "indexed as " + shown(indexed) +
                                                   " but holds " + shown(key) + ".");
            }
        });
    // last_recno 0 means that no key has been seen yet, since record numbers start at 1. A key
    // held by three records yields two findings, each naming the record met just before it.
    std::string last_key;
    uint32_t last_recno = 0;
    live_keys.for_each([&](std::string_view key, uint32_t recno) {
        if (last_recno != 0 && key == last_key)
            out.add(Kind::DuplicateKey, "Tag " + tag.name + ", record " + std::to_string(recno) +
                                            ": has the key " + shown(key) + " of record " +
                                            std::to_string(last_recno) + " in a unique index.");
        last_key.assign(key);
        last_recno = recno;
    });
}

// Runs after every walk has marked its blocks 1: the free list marks its blocks 2, and any block
// still 0 is counted as lost.
void check_blocks(mdx::MdxFile& index, std::vector<uint8_t>& use, Findings& out) {
    const auto& h = index.header();
    // Whole pages only; a partial last page does not count.
    uint64_t file_pages = index.file().size() / mdx::kPageSize;
    if (file_pages < h.page_count)
        out.add(Kind::Structure, "Index file is shorter than its page count says (" +
                                     std::to_string(file_pages) + " < " +
                                     std::to_string(h.page_count) + " pages).");
    for (uint32_t page = h.free_head; page != 0;) {
        if (!mdx::valid_block_page(page, h)) {
            out.add(Kind::Structure,
                    "Free list points at page " + std::to_string(page) + ", outside the file.");
            break;
        }
        const size_t block = (page - mdx::kHeaderPages) / h.block_pages;
        if (block >= use.size()) {
            out.add(Kind::Structure,
                    "Free list page " + std::to_string(page) + " lies past the end of the file.");
            break;
        }
        // A block already marked 2 means the list came back to it, and breaking there ends the
        // walk of a cyclic list.
        if (use[block] == 2) {
            out.add(Kind::Structure,
                    "Free list runs in a loop at page " + std::to_string(page) + ".");
            break;
        }
        if (use[block] == 1)
            out.add(Kind::Structure,
                    "Page " + std::to_string(page) + " is in use and on the free list.");
        use[block] = 2;
        std::string link;
        try {
            link = index.read_run(page, 1);
        } catch (const EDBEngineError&) {
            out.add(Kind::Structure,
                    "Free list page " + std::to_string(page) + " lies past the end of the file.");
            break;
        }
        // A free block holds the next free page at offset 4; 0 ends the list.
        page = get_u32(link, 4);
    }
    size_t lost = 0;
    for (uint8_t u : use) lost += u == 0;
    if (lost > 0)
        out.add(Kind::Structure,
                std::to_string(lost) + " index blocks are neither in a tag nor on the free list.");
}

std::vector<Finding> check_files(detail::TableCore* table) {
    Findings out;
    const DbfHeader& header = table->header();
    const uint64_t size = table->table_file().size();
    const uint32_t in_file = header.records_in_file(size);
    // Read the count as stored: the open clipped it to what the file holds.
    const uint32_t stored = table->records().stored_count();
    if (stored > in_file)
        out.add(Kind::FileSize, "The record count (" + std::to_string(stored) +
                                    ") is larger than the file holds (" + std::to_string(in_file) +
                                    ").");
    if (const uint32_t past = table->records_past_count(); past > 0)
        out.add(Kind::FileSize,
                std::to_string(past) + (past == 1 ? " whole record lies" : " whole records lie") +
                    " past the record count (" + std::to_string(table->record_count()) +
                    "): an append was cut short; reindex counts them in.");
    // The early return leaves out the flag, record and index checks; only the file-size findings
    // so far are kept.
    if (auto hole = table->first_hole_in_records()) {
        // Records there read as zeros: comparing them would only repeat the one fault.
        out.add(Kind::FileSize,
                "The table file has holes: bytes from offset " + std::to_string(*hole) +
                    " on were never written; records were not compared.",
                false);
        return out.take();
    }
    // The per-record arrays below hold a slot per record, so the count is bounded before any of
    // them is built.
    if (table->record_count() > kMaxRecordsAtOnce)
        throw EDBEngineError(ErrorCode::NotSupported, "The table is too large to check at once.",
                             {"Records: " + std::to_string(table->record_count()) + "; at most " +
                                  std::to_string(kMaxRecordsAtOnce) + ".",
                              table->context()});
    if (header.incomplete_transaction)
        out.add(Kind::HeaderFlag, "The table is marked with an unfinished transaction.", false);
    if (header.has_production_index && !table->index_path())
        out.add(Kind::HeaderFlag,
                "The table names a production index, but there is no index file.");
    if (!header.has_production_index && detail::find_production_index(table->path()))
        out.add(Kind::HeaderFlag,
                "An index file lies beside the table, but the table does not name it "
                "(another program saved the table and cleared the index flag).");
    if (header.language_driver == 0)
        out.add(Kind::CodePage,
                "The table declares no code page (header byte 29 is 0): read as Windows-1250 "
                "here, but other programs may guess another.");

    const uint32_t count = table->record_count();
    // Indexed by record number, hence count + 1 slots.
    std::vector<bool> deleted(size_t{count} + 1, false);
    admin::for_each_record(
        table->table_file(), header, count, [&](uint32_t recno, std::string_view bytes) {
            // Only '*' counts as deleted; a record with an unknown flag is reported and judged as
            // live.
            deleted[recno] = bytes[0] == '*';
            if (bytes[0] != '*' && bytes[0] != ' ')
                out.add(Kind::RecordFlag,
                        "Record " + std::to_string(recno) + " has an unknown deletion flag.");
        });
    if (!table->has_index()) return out.take();

    mdx::MdxFile& index = table->index();
    const auto& h = index.header();
    // One mark per block the file really has room for (a damaged page count may be huge).
    const uint64_t pages = std::min<uint64_t>(
        h.page_count, (index.file().size() + mdx::kPageSize - 1) / mdx::kPageSize);
    // With no more pages than the header pages there is no block, and use stays empty.
    std::vector<uint8_t> use(
        pages > mdx::kHeaderPages ? (pages - mdx::kHeaderPages) / h.block_pages : 0, 0);
    // Tag header blocks are marked before the walks, so a tree that reaches one reports it as
    // reached twice.
    for (const auto& tag : index.tags()) {
        const size_t block = (tag.entry.header_page - mdx::kHeaderPages) / h.block_pages;
        if (block < use.size()) use[block] = 1;
    }
    // Such tags pass false, since a rebuild by this engine would not reach them.
    for (const auto& tag : index.tags())
        if (!table->find_tag(tag.entry.name))
            out.add(Kind::Structure,
                    "Tag " + tag.entry.name + " (key " + tag.header.expression +
                        ") cannot be checked by this engine.",
                    false);
    for (const TagHandle& tag : table->tags()) {
        const TagIndexOf seen = TreeCheck(index, tag, count, use, out).run();
        check_records_against_tag(*table, tag, seen, deleted, out);
    }
    // Blocks of tags this engine cannot walk count as used.
    if (table->tags().size() == index.tags().size()) check_blocks(index, use, out);
    return out.take();
}

// How often a pass that another program wrote during is repeated, and the pause between.
constexpr int kPasses = 50;
// Fifty passes 200 ms apart give other writers about ten seconds of pauses before the check gives
// up.
constexpr auto kPauseBetweenPasses = std::chrono::milliseconds(200);

// When no pass was quiet: what no write in progress explains (the header's flags and code
// page) is reported anyway, with a word that the rest was not judged; without such findings
// the check fails as busy.
std::vector<Finding> standing_findings(std::vector<Finding> findings, detail::TableCore& table) {
    // Only the header flags and the code page are kept, since a write in progress does not explain
    // them.
    std::vector<Finding> standing;
    for (Finding& finding : findings)
        if (finding.kind == Kind::HeaderFlag || finding.kind == Kind::CodePage)
            standing.push_back(std::move(finding));
    constexpr const char* kBusy = "Other programs kept writing the table while it was checked";
    // With no fault among them there is nothing to report but a busy table, so the check throws
    // TableLocked; otherwise the standing faults come back with an Unjudged finding, which reindex
    // does not mend.
    if (std::none_of(standing.begin(), standing.end(),
                     [](const Finding& f) { return f.is_fault(); }))
        throw EDBEngineError(ErrorCode::TableLocked,
                             std::string(kBusy) + "; check it again when they have finished.",
                             {table.context()});
    standing.push_back({Kind::Unjudged,
                        std::string(kBusy) +
                            ": its records and index were not judged; check it again when "
                            "they have finished.",
                        false});
    return standing;
}

}  // namespace

std::vector<Finding> check(const std::filesystem::path& path) {
    // The files are read without locks, so that writers never wait for a check. A pass that
    // finds faults counts only when nobody wrote while it ran: another program's append in
    // progress looks like one that was cut short.
    for (int pass = 1;; ++pass) {
        // Each pass opens afresh, so it sees the files as they are now rather than as an earlier
        // pass left them.
        auto table = detail::TableCore::open(path, detail::OpenMode::Inspect);
        io_faults::pause_point("check opened");
        // The state before anything the pass judges is read: the headers are read again after
        // it, so that a write between the open and this look cannot pass for quiet.
        const WriteState before = write_state_of(*table);
        // Refreshing after the write state is read means that a write landing between the two is
        // seen as a change.
        table->refresh();
        io_faults::pause_point("check pass");
        std::vector<Finding> findings = check_files(table.get());
        const bool sound = std::none_of(findings.begin(), findings.end(),
                                        [](const Finding& f) { return f.is_fault(); });
        // A sound pass counts at once, since a write in progress shows only as a fault. A pass
        // with faults counts only if the write state is unchanged since before it.
        if (sound || write_state_of(*table).quiet_since(before)) return findings;
        if (pass == kPasses) return standing_findings(std::move(findings), *table);
        // Interrupts are polled only between passes, before the pause.
        poll_interrupt();
        io_faults::pause_point("check waits for writers");
        std::this_thread::sleep_for(kPauseBetweenPasses);
    }
}

}  // namespace engine

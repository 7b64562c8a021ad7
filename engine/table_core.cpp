/*
 * Opens a DBF table and its production index, and decides at open time whether this handle may
 * write, keeping the reason when it may not. open reads the header, then opens the index, then
 * judges which index tags this engine can keep up to date. Each step may set read_only_reason_;
 * mostly a later step keeps an earlier reason. Index reads run inside read scopes that hold a
 * shared guard, and guarded_read repeats a read, reloading the index between tries, while the
 * index changed under it. Case-insensitive lookups either seek the case variants of a key in a tag
 * or scan every leaf key, checking each hit against the record it names.
 */
#include "engine/table_core.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/ascii.h"
#include "engine/byte_order.h"
#include "engine/codepage1250.h"
#include "engine/engine_error.h"
#include "engine/folded_match.h"
#include "engine/index_cursor.h"
#include "engine/key_compare.h"
#include "engine/locks.h"
#include "engine/mdx_scan.h"
#include "engine/mdx_tag.h"
#include "engine/path_lookup.h"

namespace engine::detail {

namespace {

// Strips only spaces, not tabs, from both ends; tag expressions are compared to field names after
// this.
std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// Turns the errno of a failed open into an engine error, so callers see one error code for each
// kind of failure.
[[noreturn]] void throw_open_error(const std::filesystem::path& path, int err) {
    if (err == ENOENT) {
        std::error_code ec;
        // With an error code, is_directory returns false when the parent cannot be checked, so an
        // unreachable parent also reports FolderNotFound.
        if (!std::filesystem::is_directory(path.parent_path(), ec))
            throw EDBEngineError(ErrorCode::FolderNotFound, {file_context(path)});
        throw EDBEngineError(ErrorCode::TableNotFound, {file_context(path)});
    }
    // A refused link recorded by the path lookup is reported through throw_refused_link before the
    // plain AccessDenied.
    if (err == EACCES)
        if (const auto link = last_refused_link()) throw_refused_link(*link, path);
    if (err == EACCES || err == EPERM)
        throw EDBEngineError(ErrorCode::AccessDenied, {file_context(path)});
    if (err == EISDIR)
        throw EDBEngineError(ErrorCode::TableNotFound, "Not a table file.", {file_context(path)});
    throw EDBEngineError(ErrorCode::ReadError,
                         std::string("Cannot open the file: ") + std::strerror(err) + ".",
                         {file_context(path)});
}

}  // namespace

// Matches "<stem>.mdx" in any letter case in the table's folder; for "stations.dbf" this accepts
// "STATIONS.MDX". A folder that cannot be listed leaves the iterator at its end, so the result is
// nullopt.
std::optional<std::filesystem::path> find_production_index(const std::filesystem::path& table) {
    const std::string wanted = table.stem().string() + ".mdx";
    std::error_code ec;
    // A bare file name has an empty parent, which stands for the current directory.
    const auto dir = table.parent_path().empty() ? std::filesystem::path(".") : table.parent_path();
    std::vector<std::filesystem::path> matches;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (base::ascii::iequals(entry.path().filename().string(), wanted))
            matches.push_back(entry.path());
    }
    if (matches.empty()) return std::nullopt;
    // Several spellings in one folder cannot happen on the systems that write these files;
    // take one deterministically.
    std::sort(matches.begin(), matches.end());
    // After sorting, the lexicographically smallest path is chosen.
    return matches.front();
}

// ---- opening ---------------------------------------------------------------------------------

std::unique_ptr<TableCore> TableCore::open(const std::filesystem::path& path, OpenMode mode) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<TableCore> t(new TableCore);
    // An absolute path keeps the stored name valid if the working directory changes later.
    t->path_ = std::filesystem::absolute(path).lexically_normal();
    t->mode_ = mode;
    // Inspect and Backup never write; Program and Repair first try read-write.
    const bool want_write = mode != OpenMode::Inspect && mode != OpenMode::Backup;
    if (!want_write) {
        if (!t->dbf_.try_open(t->path_, File::Mode::ReadOnly)) throw_open_error(t->path_, errno);
        t->read_only_reason_ = "The table is open for inspection only.";
    } else if (!t->dbf_.try_open(t->path_, File::Mode::ReadWrite)) {
        // errno is saved at once, because the calls that follow may overwrite it.
        const int err = errno;
        // Only a permission or read-only-filesystem refusal falls back to read-only; any other
        // error fails the open.
        if (err != EACCES && err != EPERM && err != EROFS) throw_open_error(t->path_, err);
        if (!t->dbf_.try_open(t->path_, File::Mode::ReadOnly)) throw_open_error(t->path_, errno);
        t->read_only_reason_ = "The table file may only be read.";
    }
    // The order matters: open_index needs header_.has_production_index, and describe_tags needs
    // both the fields and mdx_.
    t->read_header(mode);
    try {
        t->open_index();
    } catch (const EDBEngineError&) {
        // In Repair and Backup an index that cannot be opened is dropped and the table opens
        // without one; Program and Inspect pass the error on.
        if (mode != OpenMode::Repair && mode != OpenMode::Backup) throw;
        t->mdx_.reset();
    }
    t->describe_tags();
    // An index whose free list is unsound would give blocks two owners at the next write.
    // Judged only under the shared index lock: a writer at work takes blocks off the list
    // before it writes them. Without the lock, each write judges the block it takes.
    if (mode == OpenMode::Program && t->mdx_ && !t->read_only_reason_) {
        const ScopedRead scope(*t);
        if (t->reads_judged()) {
            // The index is reloaded first, so the free list is judged as it stands on disk now.
            if (t->mdx_->changed_on_disk()) t->reload_index();
            if (auto why = t->mdx_->free_list_problem()) t->mdx_->note_damage(*why + ".");
        }
    }
    return t;
}

void TableCore::read_header(OpenMode mode) {
    // The fixed header is read first. Its 16-bit length at offset 8 says how far the field
    // descriptors reach, and then the whole header is read again. A short read leaves the string
    // short for the decoder to reject.
    std::string bytes(DbfHeader::kFileHeaderSize, '\0');
    bytes.resize(dbf_.read_at(0, bytes.data(), bytes.size()));
    if (bytes.size() == DbfHeader::kFileHeaderSize) {
        const size_t header_length = get_u16(bytes, 8);
        if (header_length > bytes.size()) {
            bytes.resize(header_length);
            bytes.resize(dbf_.read_at(0, bytes.data(), bytes.size()));
        }
    }
    // The size after the count: a writer adds the record before it counts it, so every record
    // counted here is in the file by now.
    const uint64_t size = dbf_.size();
    auto decoded = decode_dbf_header(bytes, size);
    if (auto* e = std::get_if<DecodeError>(&decoded))
        throw EDBEngineError(ErrorCode::HeaderCorrupt, {e->reason, file_context(path_)});
    DbfHeader header = std::move(std::get<DbfHeader>(decoded));
    // Only code page 1250 language drivers are accepted, in every mode.
    if (!is_cp1250_language_driver(header.language_driver)) {
        throw EDBEngineError(ErrorCode::LanguageDriverUnknown,
                             {"Language driver: 0x" + base::ascii::hex_byte(header.language_driver),
                              file_context(path_)});
    }
    const uint32_t in_file = header.records_in_file(size);
    // In Program mode a count the file cannot hold is refused; the other modes go on with the
    // clamped count.
    if (header.record_count > in_file || header.record_count > locks::kMaxRecords) {
        // The program refuses it; the tools look at it (check) or mend it (reindex).
        if (mode == OpenMode::Program)
            throw EDBEngineError(
                ErrorCode::HeaderCorrupt,
                {"The record count (" + std::to_string(header.record_count) +
                     ") is larger than the file holds (" + std::to_string(in_file) + ").",
                 file_context(path_)});
    }
    // For example, a header count of 120 in a file holding 100 whole records gives count_ = 100
    // (below kMaxRecords).
    count_ = std::min({header.record_count, in_file, locks::kMaxRecords});
    // layout_ is set only on the first call. A later call must find the same fields, record length
    // and header length, because records already read share the layout.
    if (layout_ &&
        (layout_->fields != header.fields || layout_->record_length != header.record_length ||
         header_.header_length != header.header_length))
        throw EDBEngineError(
            ErrorCode::HeaderCorrupt,
            {"The table's structure changed while it was open.", file_context(path_)});
    if (!layout_)
        layout_ =
            std::make_shared<const RecordLayout>(RecordLayout{header.fields, header.record_length});
    header_ = std::move(header);
}

void TableCore::open_index() {
    mdx_.reset();
    tags_.clear();
    if (!header_.has_production_index) {
        // Others would not keep such an index up to date, and we would not either: writing
        // would leave it behind the table for everybody who reads it.
        if (find_production_index(path_) && !read_only_reason_)
            read_only_reason_ =
                "An index file lies beside the table, but the table does not name it.";
        return;
    }
    // The index is found by name in any letter case, the same way as in the check above.
    index_path_ = find_production_index(path_);
    if (!index_path_) {
        if (!read_only_reason_) read_only_reason_ = "The production index file is missing.";
        return;
    }
    File file;
    // The index is opened read-write only when the table is. Its read-only fallback replaces any
    // earlier reason.
    if (dbf_.writable()) {
        if (!file.try_open(*index_path_, File::Mode::ReadWrite)) {
            const int err = errno;
            if (err != EACCES && err != EPERM && err != EROFS) throw_open_error(*index_path_, err);
            if (!file.try_open(*index_path_, File::Mode::ReadOnly))
                throw_open_error(*index_path_, errno);
            read_only_reason_ = "The index file may only be read.";
        }
    } else if (!file.try_open(*index_path_, File::Mode::ReadOnly)) {
        throw_open_error(*index_path_, errno);
    }
    mdx_ = std::make_unique<mdx::MdxFile>(*index_path_, std::move(file));
}

void TableCore::describe_tags() {
    tags_.clear();
    if (!mdx_) return;
    const auto& tags = mdx_->tags();
    for (size_t slot = 0; slot < tags.size(); ++slot) {
        const mdx::Tag& tag = tags[slot];
        const std::string expression = trimmed(tag.header.expression);
        const auto field = field_index(expression);
        // A tag is usable only when it has an ascending character key, no filter, and an
        // expression that names one character field whose length equals the key length. The
        // expression " NAME " with NAME of type C length 20 and key length 20 qualifies.
        const bool usable = tag.header.key_type == 'C' && !tag.header.has_filter &&
                            !tag.header.descending && field && header_.fields[*field].type == 'C' &&
                            header_.fields[*field].length == tag.header.key_length;
        if (usable) {
            // slot is the tag's position in the index file; revalidate uses it as a bit number.
            tags_.push_back({base::ascii::to_upper(tag.entry.name), *field, tag.header.key_length,
                             tag.header.unique, slot});
        } else if (!read_only_reason_) {
            read_only_reason_ = "Index tag " + tag.entry.name + " (key " + expression +
                                ") cannot be kept up to date by this engine.";
        }
    }
}

// ---- reading ---------------------------------------------------------------------------------

std::string TableCore::context() const {
    return table_context(path_);
}

std::optional<TagHandle> TableCore::find_tag(std::string_view name) const {
    for (const auto& tag : tags_)
        if (base::ascii::iequals(tag.name, name)) return tag;
    return std::nullopt;
}

std::optional<size_t> TableCore::field_index(std::string_view name) const {
    for (size_t i = 0; i < header_.fields.size(); ++i)
        if (base::ascii::iequals(header_.fields[i].name, name)) return i;
    return std::nullopt;
}

void TableCore::require_record(uint32_t recno) {
    // The count is read again only for record numbers past the known count, so reads of known
    // records leave the header alone.
    if (recno > count_) refresh_count();
    if (recno == 0 || recno > count_)
        throw EDBEngineError(ErrorCode::RecordNotFound,
                             {"Record number: " + std::to_string(recno), context()});
}

Record TableCore::read(uint32_t recno) {
    require_record(recno);
    std::string bytes(header_.record_length, '\0');
    // A short read, as from a file truncated meanwhile, is reported as a missing record.
    if (dbf_.read_at(header_.record_offset(recno), bytes.data(), bytes.size()) != bytes.size())
        throw EDBEngineError(ErrorCode::RecordNotFound,
                             {"Record number: " + std::to_string(recno), context()});
    return Record(layout_, std::move(bytes));
}

std::optional<std::string> TableCore::read_only_reason() const {
    // A stored reason comes first. Damage is looked up on each call, so damage noted after opening
    // also shows.
    if (read_only_reason_) return read_only_reason_;
    if (mdx_ && mdx_->damage())
        return "The index is damaged: " + *mdx_->damage() + " Rebuild it (reindex).";
    return std::nullopt;
}

void TableCore::revalidate(const TagHandle& tag) {
    // Inside a write batch this handle holds the index lock: nobody else changes the index.
    if (!mdx_ || batch_ || tag.slot >= mdx_->tags().size()) return;
    // Under the shared lock nobody changes the index until the scope ends: one look serves it.
    if (read_scopes_ > 0 && reads_judged() && tag.slot < 64) {
        const uint64_t bit = uint64_t{1} << tag.slot;
        if (checked_in_scope_ & bit) return;
        checked_in_scope_ |= bit;
    }
    if (mdx_->changed_on_disk()) reload_index();
}

void TableCore::begin_read_scope() {
    // Only the outermost scope takes the guard. A batch already holds the index lock, so it takes
    // none.
    if (read_scopes_++ > 0 || !mdx_ || batch_) return;
    guard_.acquire(*mdx_);
    // Reads are judged only when the guard got the shared lock. Otherwise each read must be
    // confirmed after it runs.
    mdx_->set_reads_judged(guard_.shield() == ReadShield::Locked);
}

void TableCore::end_read_scope() {
    // Only the outermost end releases the guard; the per-scope tag checks are cleared even when no
    // guard was held.
    if (--read_scopes_ > 0) return;
    checked_in_scope_ = 0;
    if (!guard_.held()) return;
    guard_.release();
    if (mdx_ && !batch_) mdx_->set_reads_judged(false);
}

void TableCore::renew_read_guard() {
    if (!mdx_ || batch_ || !guard_.held()) return;
    guard_.release();
    // Read beside a batch once; when that failed, wait for the lock itself.
    guard_.acquire(*mdx_, true);
    mdx_->set_reads_judged(guard_.shield() == ReadShield::Locked);
    // The new guard starts a new scope of checks, so earlier per-tag checks no longer count.
    checked_in_scope_ = 0;
    if (mdx_->changed_on_disk()) reload_index();
}

void TableCore::guarded_read(const std::function<void()>& read) {
    // With no index, or inside a batch, the read runs once with nothing to guard.
    if (!mdx_ || batch_) return read();
    const ScopedRead scope(*this);
    // Each try waits for the lock again first; a batch's readers may miss a few changes.
    constexpr int kAttempts = 50;
    for (int attempt = 1;; ++attempt) {
        // The first try uses the guard the scope took; each later try renews it first.
        if (attempt > 1) renew_read_guard();
        guard_.restamp();
        const bool judged = reads_judged();
        try {
            read();
            // A read judged under the lock is final. Otherwise it counts only when the guard still
            // finds the index unchanged.
            if (judged || guard_.still_valid()) return;
        } catch (const EDBEngineError& error) {
            // IndexCorrupt met without the lock may be a writer's half-made change, so the read is
            // tried again; met under the lock it is real damage and is thrown.
            if (judged || error.code() != ErrorCode::IndexCorrupt) throw;
        }
        if (attempt == kAttempts)
            throw EDBEngineError(ErrorCode::IndexLocked,
                                 "Another program kept changing the index while it was read; "
                                 "try again.",
                                 {file_context(mdx_->path())});
        // The next try starts from the index as it is on disk now.
        reload_index();
    }
}

void TableCore::reload_index() {
    // A file replaced on disk is opened afresh; otherwise only its headers are read again.
    if (mdx_->replaced_on_disk()) {
        mdx_->reopen();
        // The guard's lock went with the old file: take it on the file in place now.
        if (guard_.held()) {
            guard_.acquire(*mdx_);
            mdx_->set_reads_judged(guard_.shield() == ReadShield::Locked);
        }
    } else {
        mdx_->reload();
    }
    // The tag set may differ after a reload, and describe_tags may then mark the table read-only.
    // The new generation tells holders of cached pages to drop them.
    describe_tags();
    ++generation_;
}

void TableCore::refresh_count() {
    const DbfRecords records = this->records();
    // Clamped the same way as in read_header.
    count_ = std::min({records.stored_count(), records.records_in_file(), locks::kMaxRecords});
}

bool TableCore::entry_valid(const TagHandle& tag, uint32_t recno, std::string_view key) {
    // Record number 0 is never a record.
    if (recno == 0) return false;
    // Past the count we know: another program may have appended since.
    if (recno > count_) refresh_count();
    if (recno > count_) return false;
    const FieldInfo& field = header_.fields[tag.key_field];
    // The deletion flag and the key field in one read (the key field comes first in the
    // station table, so this is a dozen bytes).
    char buffer[256 + 1];
    std::string prefix;
    // One read covers the record from its deletion flag to the end of the key field. Spans longer
    // than the 257-byte stack buffer use the heap string.
    const size_t length = size_t{field.offset} + field.length;
    char* data = buffer;
    if (length > sizeof buffer) {
        prefix.resize(length);
        data = prefix.data();
    }
    // A short read, such as a record cut off at the end of the file, counts as a leftover entry.
    if (dbf_.read_at(header_.record_offset(recno), data, length) != length) return false;
    if (data[0] == '*') return false;
    // A key that no longer equals the field's bytes means the record changed after the entry was
    // written.
    return compare_keys(std::string_view(data + field.offset, field.length), key) == 0;
}

uint32_t TableCore::records_past_count() {
    const uint32_t in_file = header_.records_in_file(dbf_.size());
    uint32_t found = 0;
    // One byte per record, read a chunk at a time.
    std::string chunk;
    // Reads 4096 records per chunk from count_+1 up to the last whole record in the file. For
    // example, with count 10, 13 whole records, and records 11 and 12 starting with ' ' but 13
    // with a zero byte, it returns 2.
    for (uint32_t recno = count_ + 1; recno <= in_file;) {
        const uint32_t n = std::min<uint32_t>(in_file - recno + 1, 4096);
        chunk.resize(size_t{n} * header_.record_length);
        const size_t got = dbf_.read_at(header_.record_offset(recno), chunk.data(), chunk.size());
        for (uint32_t i = 0; i < n; ++i) {
            // A chunk read short ends the count where the data ends.
            if (size_t{i} * header_.record_length >= got) return found;
            if (!DbfRecords::is_record_flag(chunk[size_t{i} * header_.record_length])) return found;
            ++found;
        }
        recno += n;
    }
    return found;
}

std::optional<uint64_t> TableCore::first_hole_in_records() {
    const uint64_t begin = header_.header_length;
    // The range covers the counted records only, from the end of the header.
    const uint64_t end = begin + uint64_t{count_} * header_.record_length;
    if (count_ == 0) return std::nullopt;
    const uint64_t hole = dbf_.next_hole(begin);
    // A hole found at or after the start counts only when it lies before the end of the counted
    // records.
    if (hole < end) return hole;
    return std::nullopt;
}

std::string TableCore::key_of(const TagHandle& tag, const Record& record) const {
    // The raw field is normalized to the tag's key length, so the key can be compared with index
    // keys.
    return normalized_key(record.raw_field(tag.key_field), tag.key_length);
}

std::optional<Entry> TableCore::locate_case_insensitive(const TagHandle& tag, size_t field,
                                                        std::string_view utf8_text) {
    return locate_ignoring_case(tag, field, utf8_text, false);
}

std::optional<Entry> TableCore::scan_case_insensitive(const TagHandle& tag, size_t field,
                                                      std::string_view utf8_text) {
    return locate_ignoring_case(tag, field, utf8_text, true);
}

std::optional<Entry> TableCore::locate_ignoring_case(const TagHandle& tag, size_t field,
                                                     std::string_view utf8_text, bool by_scan) {
    if (field >= header_.fields.size()) throw EDBEngineError(ErrorCode::FieldNotFound, {context()});
    const auto encoded = cp1250::from_utf8(utf8_text);
    // The width is that of the field searched, which may differ from the tag's key field.
    const size_t width = header_.fields[field].length;
    // A text the code page cannot hold, or longer than the field, equals no value.
    if (!encoded.ok() || encoded.bytes.size() > width) return std::nullopt;
    // The matcher is built once from the encoded text and serves every record or key tested.
    const FoldedMatch matches(encoded.bytes, width);
    // One scope spans all the reads below, so the guard is taken once for the whole search.
    const ScopedRead scope(*this);

    if (field != tag.key_field) {
        // No index answers this: walk the tag and read every record.
        IndexCursor cursor(*this, tag);
        for (bool more = cursor.first(); more; more = cursor.next()) {
            // Records are read in tag order; the first match in that order is returned.
            const Record record = read(cursor.entry().recno);
            if (matches(record.raw_field(field).data())) return cursor.entry();
        }
        return std::nullopt;
    }

    // The keys that can match are few: they are sought in the tag, not read all.
    if (!by_scan && tag.key_length == width) {
        // search is assigned afresh on each try, so a repeated try leaves no stale result.
        VariantSearch search;
        guarded_read([&] {
            revalidate(tag);
            search = seek_case_variants(tag, encoded.bytes);
        });
        // An undecided search falls through to the leaf scan.
        if (search.decided) return search.found;
    }

    std::optional<Entry> found;
    guarded_read([&] {
        // A repeated try must not keep a result found before the index changed.
        found.reset();
        revalidate(tag);
        scan_for(tag, matches, found);
    });
    return found;
}

void TableCore::scan_for(const TagHandle& tag, const FoldedMatch& matches,
                         std::optional<Entry>& found) {
    // The callback returns true to stop the scan at the first valid hit.
    mdx::scan_leaves(*mdx_, tag.slot, [&](const mdx::NodeView& leaf) {
        const uint32_t n = leaf.count();
        // An empty leaf has no keys, so the scan goes on to the next leaf.
        if (n == 0) return false;
        // The keys one item apart, stepped over without a multiplication per key: this loop
        // runs over every key of the tag.
        const char* key = leaf.key(0).data();
        const size_t step = leaf.item_length();
        for (uint32_t i = 0; i < n; ++i, key += step) {
            // The cheap byte match runs first; only keys that match cost a record read.
            if (!matches(key)) continue;
            const std::string_view whole(key, tag.key_length);
            // Leftover entries are passed over, so the scan may go on past a key that matches.
            if (!entry_valid(tag, leaf.pointer(i), whole)) continue;
            found = Entry{std::string(whole), leaf.pointer(i)};
            return true;
        }
        return false;
    });
}

}  // namespace engine::detail

#include "engine/table_core.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/codepage1250.h"
#include "engine/engine_error.h"
#include "engine/index_cursor.h"
#include "engine/key_compare.h"
#include "engine/locks.h"
#include "engine/mdx_scan.h"
#include "engine/mdx_tag.h"

namespace engine::detail {

namespace {

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

[[noreturn]] void throw_open_error(const std::filesystem::path& path, int err) {
    if (err == ENOENT) {
        std::error_code ec;
        if (!std::filesystem::is_directory(path.parent_path(), ec))
            throw EDBEngineError(ErrorCode::FolderNotFound, "Directory does not exist.",
                                 {file_context(path)});
        throw EDBEngineError(ErrorCode::TableNotFound, "Table does not exist.",
                             {file_context(path)});
    }
    if (err == EACCES || err == EPERM)
        throw EDBEngineError(ErrorCode::AccessDenied, "Permission denied.", {file_context(path)});
    if (err == EISDIR)
        throw EDBEngineError(ErrorCode::TableNotFound, "Not a table file.", {file_context(path)});
    throw EDBEngineError(ErrorCode::ReadError,
                         std::string("Cannot open the file: ") + std::strerror(err) + ".",
                         {file_context(path)});
}

}  // namespace

std::optional<std::filesystem::path> find_production_index(const std::filesystem::path& table) {
    const std::string wanted = table.stem().string() + ".mdx";
    std::error_code ec;
    const auto dir = table.parent_path().empty() ? std::filesystem::path(".") : table.parent_path();
    std::vector<std::filesystem::path> matches;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (iequals(entry.path().filename().string(), wanted)) matches.push_back(entry.path());
    }
    if (matches.empty()) return std::nullopt;
    // Several spellings in one folder cannot happen on the systems that write these files;
    // take one deterministically.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

// ---- opening ---------------------------------------------------------------------------------

std::unique_ptr<TableCore> TableCore::open(const std::filesystem::path& path, OpenMode mode) {
    std::unique_ptr<TableCore> t(new TableCore);
    t->path_ = std::filesystem::absolute(path).lexically_normal();
    const bool want_write = mode != OpenMode::Inspect;
    if (!want_write) {
        if (!t->dbf_.try_open(t->path_, File::Mode::ReadOnly)) throw_open_error(t->path_, errno);
        t->read_only_reason_ = "The table is open for inspection only.";
    } else if (!t->dbf_.try_open(t->path_, File::Mode::ReadWrite)) {
        const int err = errno;
        if (err != EACCES && err != EPERM && err != EROFS) throw_open_error(t->path_, err);
        if (!t->dbf_.try_open(t->path_, File::Mode::ReadOnly)) throw_open_error(t->path_, errno);
        t->read_only_reason_ = "The table file may only be read.";
    }
    t->read_header(mode);
    try {
        t->open_index();
    } catch (const EDBEngineError&) {
        if (mode != OpenMode::Repair) throw;
        t->mdx_.reset();
    }
    t->describe_tags();
    return t;
}

void TableCore::read_header(OpenMode mode) {
    const uint64_t size = dbf_.size();
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(size, DbfHeader::kFileHeaderSize)),
                      '\0');
    dbf_.read_at(0, bytes.data(), bytes.size());
    if (bytes.size() == DbfHeader::kFileHeaderSize) {
        const size_t header_length = get_u16(bytes, 8);
        if (header_length > bytes.size() && header_length <= size) {
            bytes.resize(header_length);
            dbf_.read_at(0, bytes.data(), bytes.size());
        }
    }
    auto decoded = decode_dbf_header(bytes, size);
    if (auto* e = std::get_if<DbfHeaderError>(&decoded))
        throw EDBEngineError(ErrorCode::HeaderCorrupt, "Corrupt table/index header.",
                             {e->reason, file_context(path_)});
    DbfHeader header = std::move(std::get<DbfHeader>(decoded));
    if (!is_cp1250_language_driver(header.language_driver)) {
        static const char digits[] = "0123456789ABCDEF";
        throw EDBEngineError(
            ErrorCode::LanguageDriverUnknown, "The table's language driver is not supported.",
            {std::string("Language driver: 0x") + digits[header.language_driver >> 4] +
                 digits[header.language_driver & 15],
             file_context(path_)});
    }
    const uint32_t in_file = header.records_in_file(size);
    if (header.record_count > in_file || header.record_count > locks::kMaxRecords) {
        if (mode != OpenMode::Inspect)
            throw EDBEngineError(
                ErrorCode::HeaderCorrupt, "Corrupt table/index header.",
                {"The record count (" + std::to_string(header.record_count) +
                     ") is larger than the file holds (" + std::to_string(in_file) + ").",
                 file_context(path_)});
    }
    count_ = std::min({header.record_count, in_file, locks::kMaxRecords});
    if (layout_ &&
        (layout_->fields != header.fields || layout_->record_length != header.record_length ||
         header_.header_length != header.header_length))
        throw EDBEngineError(
            ErrorCode::HeaderCorrupt, "Corrupt table/index header.",
            {"The table's structure changed while it was open.", file_context(path_)});
    if (!layout_)
        layout_ =
            std::make_shared<const RecordLayout>(RecordLayout{header.fields, header.record_length});
    header_ = std::move(header);
}

void TableCore::open_index() {
    mdx_.reset();
    tags_.clear();
    if (!header_.has_production_index) return;
    index_path_ = find_production_index(path_);
    if (!index_path_) {
        if (!read_only_reason_) read_only_reason_ = "The production index file is missing.";
        return;
    }
    File file;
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
        const bool usable = tag.header.key_type == 'C' && !tag.header.has_filter &&
                            !tag.header.descending && field && header_.fields[*field].type == 'C' &&
                            header_.fields[*field].length == tag.header.key_length;
        if (usable) {
            tags_.push_back(
                {upper(tag.entry.name), *field, tag.header.key_length, tag.header.unique, slot});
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
        if (iequals(tag.name, name)) return tag;
    return std::nullopt;
}

std::optional<size_t> TableCore::field_index(std::string_view name) const {
    for (size_t i = 0; i < header_.fields.size(); ++i)
        if (iequals(header_.fields[i].name, name)) return i;
    return std::nullopt;
}

void TableCore::require_record(uint32_t recno) const {
    if (recno == 0 || recno > count_)
        throw EDBEngineError(ErrorCode::RecordNotFound, "Record not found.",
                             {"Record number: " + std::to_string(recno), context()});
}

Record TableCore::read(uint32_t recno) {
    require_record(recno);
    std::string bytes(header_.record_length, '\0');
    if (dbf_.read_at(header_.record_offset(recno), bytes.data(), bytes.size()) != bytes.size())
        throw EDBEngineError(ErrorCode::RecordNotFound, "Record not found.",
                             {"Record number: " + std::to_string(recno), context()});
    return Record(layout_, std::move(bytes));
}

bool TableCore::live(uint32_t recno) {
    if (recno == 0 || recno > count_) return false;
    char flag = '*';
    dbf_.read_at(header_.record_offset(recno), &flag, 1);
    return flag != '*';
}

bool TableCore::entry_valid(const TagHandle& tag, uint32_t recno, std::string_view key) {
    if (recno == 0 || recno > count_) return false;
    const FieldInfo& field = header_.fields[tag.key_field];
    // The deletion flag and the key field in one read (the key field comes first in the
    // station table, so this is a dozen bytes).
    char buffer[256 + 1];
    std::string prefix;
    const size_t length = size_t{field.offset} + field.length;
    char* data = buffer;
    if (length > sizeof buffer) {
        prefix.resize(length);
        data = prefix.data();
    }
    if (dbf_.read_at(header_.record_offset(recno), data, length) != length) return false;
    if (data[0] == '*') return false;
    return compare_keys(std::string_view(data + field.offset, field.length), key) == 0;
}

std::string TableCore::key_of(const TagHandle& tag, const Record& record) const {
    return normalized_key(record.raw_field(tag.key_field), tag.key_length);
}

std::optional<Entry> TableCore::locate_case_insensitive(const TagHandle& tag, size_t field,
                                                        std::string_view utf8_text) {
    if (field >= header_.fields.size())
        throw EDBEngineError(ErrorCode::FieldNotFound, "Field not found.", {context()});
    const auto encoded = cp1250::from_utf8(utf8_text);
    const size_t width = header_.fields[field].length;
    // A text the code page cannot hold, or longer than the field, equals no value.
    if (!encoded.ok() || encoded.bytes.size() > width) return std::nullopt;
    // Both sides compare blank-padded and folded, NULs counting as blanks.
    std::array<uint8_t, 256> fold{};
    for (int b = 0; b < 256; ++b) fold[b] = cp1250::fold_table[key_byte(static_cast<char>(b))];
    std::string target(width, ' ');
    for (size_t i = 0; i < encoded.bytes.size(); ++i)
        target[i] = static_cast<char>(fold[static_cast<uint8_t>(encoded.bytes[i])]);
    const auto matches = [&](std::string_view value) {
        for (size_t i = 0; i < width; ++i)
            if (fold[static_cast<uint8_t>(value[i])] != static_cast<uint8_t>(target[i]))
                return false;
        return true;
    };

    if (field != tag.key_field) {
        // No index answers this: walk the tag and read every record.
        IndexCursor cursor(*this, tag);
        for (bool more = cursor.first(); more; more = cursor.next()) {
            const Record record = read(cursor.entry().recno);
            if (matches(record.raw_field(field))) return cursor.entry();
        }
        return std::nullopt;
    }

    std::optional<Entry> found;
    const uint8_t first = static_cast<uint8_t>(target[0]);
    mdx::scan_leaves(*mdx_, tag.slot, [&](const mdx::NodeView& leaf) {
        const uint32_t n = leaf.count();
        for (uint32_t i = 0; i < n; ++i) {
            const std::string_view key = leaf.key(i);
            if (fold[static_cast<uint8_t>(key[0])] != first || !matches(key)) continue;
            if (!entry_valid(tag, leaf.pointer(i), key)) continue;
            found = Entry{std::string(key), leaf.pointer(i)};
            return true;
        }
        return false;
    });
    return found;
}

// ---- writing ---------------------------------------------------------------------------------

// Holds the index lock while keys change, with the index re-read after the lock was taken.
// finish() marks the change in every touched tag header; a change that did not finish leaves
// the cache dropped, because the blocks in it may not be what the file holds.
class TableCore::IndexUpdate {
  public:
    explicit IndexUpdate(TableCore& table) : table_(table) {
        // A batch holds the lock, and nobody else changed the index since it was read.
        if (table_.mdx_ && !table_.batch_) lock_ = table_.lock_index();
    }

    void touched(size_t slot) {
        if (std::find(touched_.begin(), touched_.end(), slot) == touched_.end())
            touched_.push_back(slot);
    }

    void finish() {
        if (!table_.mdx_) return;
        for (size_t slot : touched_) {
            mdx::Tag& tag = table_.mdx_->tag(slot);
            tag.header.change_counter = static_cast<uint8_t>(tag.header.change_counter + 1);
            tag.header.has_keys = mdx::TreeEditor(*table_.mdx_, slot).has_keys();
            table_.mdx_->write_tag_header(slot);
        }
        if (!touched_.empty()) {
            table_.mdx_->write_file_header();
            table_.sync_index();
        }
        finished_ = true;
    }

    ~IndexUpdate() {
        ++table_.generation_;
        if (!finished_ && table_.mdx_) table_.mdx_->clear_cache();
    }

  private:
    TableCore& table_;
    locks::ByteLock lock_;
    std::vector<size_t> touched_;
    bool finished_ = false;
};

locks::ByteLock TableCore::lock_index() {
    locks::ByteLock lock;
    for (int attempt = 0;; ++attempt) {
        if (!lock.acquire(mdx_->file().fd(), locks::kIndex, locks::Patience::Long))
            throw EDBEngineError(ErrorCode::IndexLocked, "Index locked by another user.",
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
        throw EDBEngineError(ErrorCode::TableLocked, "Table locked by another user.", {context()});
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
    if (batch_)
        throw EDBEngineError(ErrorCode::InvalidArgument, "A write batch is already open.",
                             {context()});
    auto batch = std::make_unique<Batch>();
    batch->append = lock_append();
    if (mdx_) batch->index = lock_index();
    batch_ = std::move(batch);
}

void TableCore::end_batch() {
    if (!batch_) return;
    std::unique_ptr<Batch> batch = std::move(batch_);
    // Table before index, as every single write does.
    if (batch->table_dirty) dbf_.sync();
    if (batch->index_dirty && mdx_) mdx_->sync();
}

void TableCore::require_writable() const {
    if (read_only_reason_)
        throw EDBEngineError(ErrorCode::ReadOnlyTable, "Table is read only.",
                             {*read_only_reason_, context()});
}

uint32_t TableCore::count_on_disk() {
    const std::string bytes = dbf_.read_exact(DbfHeader::kCountOffset, 4);
    const uint32_t count = get_u32(bytes, 0);
    const uint32_t in_file = header_.records_in_file(dbf_.size());
    if (count > in_file || count > locks::kMaxRecords)
        throw EDBEngineError(
            ErrorCode::HeaderCorrupt, "Corrupt table/index header.",
            {"The record count (" + std::to_string(count) + ") is larger than the file holds (" +
                 std::to_string(in_file) + ").",
             file_context(path_)});
    return count;
}

void TableCore::write_count(uint32_t count) {
    // Date and count are neighbours (bytes 1-7): one write.
    std::string bytes = dbf_date_today() + u32_bytes(count);
    dbf_.write_at(DbfHeader::kDateOffset, bytes);
}

void TableCore::key_violation(const TagHandle& tag, const std::string& key) const {
    std::string shown = cp1250::to_utf8(key);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    throw EDBEngineError(ErrorCode::KeyViolation, "Key violation.",
                         {"Index: " + tag.name, "Key: " + shown, context()});
}

void TableCore::check_unique(const TagHandle& tag, const std::string& key, uint32_t self) {
    if (!tag.unique) return;
    for (uint32_t recno : mdx::TreeEditor(*mdx_, tag.slot).find_all(key))
        if (recno != self && entry_valid(tag, recno, key)) key_violation(tag, key);
}

uint32_t TableCore::append(const Record& record) {
    require_writable();
    if (record.bytes().size() != header_.record_length)
        throw EDBEngineError(ErrorCode::InvalidArgument, "Record does not fit the table.",
                             {context()});
    locks::ByteLock append_lock;
    if (!batch_) append_lock = lock_append();
    IndexUpdate update(*this);
    const uint32_t count = count_on_disk();
    count_ = count;
    if (count >= locks::kMaxRecords)
        throw EDBEngineError(ErrorCode::WriteError, "The table is full.", {context()});
    const uint32_t recno = count + 1;

    // Every check before the first write, so a refused record leaves no trace.
    std::vector<std::string> keys;
    for (const TagHandle& tag : tags_) {
        keys.push_back(key_of(tag, record));
        check_unique(tag, keys.back(), 0);
    }
    locks::ByteLock record_lock;
    if (!record_lock.acquire(dbf_.fd(), locks::record_offset(recno), locks::Patience::Long))
        throw EDBEngineError(ErrorCode::RecordLocked, "Record locked by another user.",
                             {context()});

    std::string image = record.bytes();
    image[0] = ' ';
    image += DbfHeader::kEndOfFile;
    dbf_.write_at(header_.record_offset(recno), image);
    sync_table();
    {
        locks::ByteLock header_lock;
        if (!header_lock.acquire(dbf_.fd(), locks::kBase, locks::Patience::Long))
            throw EDBEngineError(ErrorCode::TableLocked, "Table locked by another user.",
                                 {context()});
        write_count(recno);
    }
    sync_table();
    count_ = recno;

    for (size_t i = 0; i < tags_.size(); ++i) {
        mdx::TreeEditor editor(*mdx_, tags_[i].slot);
        // Entries for this key that point at deleted records or past the count are leftovers
        // of other writers; a unique tag must not keep them next to the new entry.
        if (tags_[i].unique)
            for (uint32_t stale : editor.find_all(keys[i]))
                if (stale == recno || !entry_valid(tags_[i], stale, keys[i]))
                    editor.erase(keys[i], stale);
        editor.insert(keys[i], recno);
        update.touched(tags_[i].slot);
    }
    update.finish();
    return recno;
}

void TableCore::update(uint32_t recno, const Record& before, const Record& after) {
    require_writable();
    require_record(recno);
    if (after.bytes().size() != header_.record_length)
        throw EDBEngineError(ErrorCode::InvalidArgument, "Record does not fit the table.",
                             {context()});
    locks::ByteLock temporary_lock;
    if (!holds_lock(recno) &&
        !temporary_lock.acquire(dbf_.fd(), locks::record_offset(recno), locks::Patience::Short))
        throw EDBEngineError(ErrorCode::RecordLocked, "Record locked by another user.",
                             {context()});
    IndexUpdate update(*this);
    const Record stored = read(recno);
    if (stored.deleted())
        throw EDBEngineError(ErrorCode::RecordDeleted, "Record was deleted by another user.",
                             {context()});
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

    std::string image = after.bytes();
    image[0] = stored.bytes()[0];
    dbf_.write_at(header_.record_offset(recno), image);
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
    if (!holds_lock(recno) &&
        !temporary_lock.acquire(dbf_.fd(), locks::record_offset(recno), locks::Patience::Short))
        throw EDBEngineError(ErrorCode::RecordLocked, "Record locked by another user.",
                             {context()});
    IndexUpdate update(*this);
    const Record stored = read(recno);
    if (stored.deleted()) return false;
    dbf_.write_at(header_.record_offset(recno), "*");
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
        throw EDBEngineError(ErrorCode::RecordLocked, "Record locked by another user.",
                             {context()});
    record_locks_.insert(recno);
}

void TableCore::unlock_record(uint32_t recno) {
    if (record_locks_.erase(recno)) locks::unlock(dbf_.fd(), locks::record_offset(recno), 1);
}

void TableCore::refresh() {
    read_header(OpenMode::Program);
    if (mdx_) {
        if (mdx_->replaced_on_disk())
            mdx_->reopen();
        else
            mdx_->reload();
        describe_tags();
    }
    ++generation_;
}

}  // namespace engine::detail

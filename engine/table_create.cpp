#include <unistd.h>

#include <optional>

#include "base/ascii.h"
#include "engine/admin_support.h"
#include "engine/byte_order.h"
#include "engine/engine_error.h"
#include "engine/key_compare.h"
#include "engine/table_admin.h"
#include "engine/table_core.h"

namespace engine {

namespace {

std::filesystem::path absolute_path(const std::filesystem::path& path) {
    return std::filesystem::absolute(path).lexically_normal();
}

// Refuses to create over an existing table (a link leading nowhere included: the name is
// taken) or beside an index that would be taken for its own. Looked at in the folder the new
// files go to, opened once: every step of a create acts in that folder.
Folder require_new(const std::filesystem::path& table, bool with_index) {
    std::optional<Folder> folder;
    try {
        folder.emplace(Folder::holding(table));
    } catch (const EDBEngineError& e) {
        if (e.code() != ErrorCode::FolderNotFound) throw;
        throw EDBEngineError(ErrorCode::FolderNotFound, {file_context(table)});
    }
    if (folder->holds(table.filename().string()))
        throw EDBEngineError(ErrorCode::TableExists, {file_context(table)});
    if (with_index) {
        const std::string wanted = table.stem().string() + ".mdx";
        for (const std::string& name : folder->names())
            if (base::ascii::iequals(name, wanted))
                throw EDBEngineError(ErrorCode::IndexExists, {file_context(*folder / name)});
    }
    return std::move(*folder);
}

std::string index_name(const std::filesystem::path& table) {
    return admin::new_index_path(table).filename().string();
}

DbfHeader new_header(const std::vector<FieldInfo>& fields, bool with_index) {
    DbfHeader header;
    header.fields = admin::checked_fields(fields);
    header.has_production_index = with_index;
    header.language_driver = DbfHeader::kLdidCp1250;
    return header;
}

// Places the table file after its index was placed; when that fails, the index goes again, so
// that it does not stand in the way of the next try. Both in the one folder.
template <typename PlaceTable>
void place_table_after_index(const Folder& folder, const std::string& index,
                             PlaceTable place_table) {
    try {
        place_table();
    } catch (...) {
        folder.remove(index);
        throw;
    }
}

void write_index(const Folder& folder, const std::string& name, const std::string& table_name,
                 std::vector<mdx::TagBuild>& tags) {
    File file(folder, name, File::Mode::CreateNew);
    mdx::build_index_file(file, admin::new_index_header(DbfHeader::kLdidCp1250), std::string(),
                          table_name, tags);
    file.sync();
}

}  // namespace

void create(const std::filesystem::path& path, const std::vector<FieldInfo>& fields) {
    const auto table = absolute_path(path);
    DbfHeader header = new_header(fields, false);
    const Folder folder = require_new(table, false);
    File file(folder, table.filename().string(), File::Mode::CreateNew);
    file.write_at(0, encode_dbf_header(header) + DbfHeader::kEndOfFile);
    file.sync();
    folder.sync();
}

void create(const std::filesystem::path& path, const std::vector<FieldInfo>& fields,
            const TagSpec& tag) {
    const auto table = absolute_path(path);
    DbfHeader header = new_header(fields, true);
    std::vector<mdx::TagBuild> tags;
    tags.push_back(admin::new_tag(tag, header.fields, header.language_driver));
    const Folder folder = require_new(table, true);
    // The index first: a table whose header names a production index must find it.
    const std::string index = index_name(table);
    write_index(folder, index, table.stem().string(), tags);
    place_table_after_index(folder, index, [&] {
        File file(folder, table.filename().string(), File::Mode::CreateNew);
        file.write_at(0, encode_dbf_header(header) + DbfHeader::kEndOfFile);
        file.sync();
    });
    folder.sync();
}

// ---- BulkLoader ------------------------------------------------------------------------------

struct BulkLoader::State {
    std::filesystem::path table;
    std::optional<Folder> folder;  // where both files are made and named, opened once
    std::string index;             // the index's name in it
    DbfHeader header;
    std::shared_ptr<const RecordLayout> layout;
    std::vector<mdx::TagBuild> tags;
    // The files are written under names of their own and take their names at the end.
    std::optional<TemporaryFile> table_tmp;
    File* file = nullptr;
    std::string buffer;
    uint64_t buffer_offset = 0;
    uint32_t count = 0;
    std::string date;  // empty: today
    bool finished = false;

    void flush() {
        if (buffer.empty()) return;
        file->write_at(buffer_offset, buffer);
        buffer_offset += buffer.size();
        buffer.clear();
    }
};

BulkLoader::BulkLoader(const std::filesystem::path& path, const std::vector<FieldInfo>& fields,
                       const TagSpec& tag)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.table = absolute_path(path);
    s.header = new_header(fields, true);
    s.tags.push_back(admin::new_tag(tag, s.header.fields, s.header.language_driver));
    s.folder.emplace(require_new(s.table, true));
    s.index = index_name(s.table);
    for (auto& t : s.tags) t.entries.emplace(*s.folder / s.index, t.header.key_length);
    s.table_tmp.emplace(*s.folder, s.table.filename().string());
    s.file = &s.table_tmp->file();
    const std::string head = encode_dbf_header(s.header);
    s.layout =
        std::make_shared<const RecordLayout>(RecordLayout{s.header.fields, s.header.record_length});
    s.buffer = head;
}

BulkLoader::BulkLoader(BulkLoader&&) noexcept = default;
BulkLoader& BulkLoader::operator=(BulkLoader&&) noexcept = default;

// Without finish(), the temporary files go with the state.
BulkLoader::~BulkLoader() = default;

Record BulkLoader::blank_record() const {
    return Record::blank(state_->layout);
}

void BulkLoader::set_date(int year, int month, int day) {
    if (year < 1900 || year > 2155 || month < 1 || month > 12 || day < 1 || day > 31)
        throw EDBEngineError(ErrorCode::InvalidDate);
    state_->date = dbf_date(year, month, day);
}

uint32_t BulkLoader::add(const Record& record) {
    State& s = *state_;
    if (record.bytes().size() != s.header.record_length)
        throw EDBEngineError(ErrorCode::RecordSizeMismatch, {table_context(s.table)});
    if (s.count >= 1'000'000'000u)
        throw EDBEngineError(ErrorCode::TableFull, {table_context(s.table)});
    const uint32_t recno = ++s.count;
    std::string_view bytes = record.bytes();
    s.buffer += ' ';
    s.buffer.append(bytes.substr(1));
    for (auto& tag : s.tags) {
        const FieldInfo* field = nullptr;
        for (const auto& f : s.header.fields)
            if (f.name == tag.header.expression) field = &f;
        tag.entries->add(normalized_key(bytes.substr(field->offset, field->length), field->length),
                         recno);
    }
    if (s.buffer.size() >= (1u << 20)) s.flush();
    return recno;
}

void BulkLoader::finish() {
    State& s = *state_;
    if (s.finished) return;
    for (auto& tag : s.tags) {
        if (!tag.header.unique) continue;
        std::string last_key;
        uint32_t last_recno = 0;
        tag.entries->for_each([&](std::string_view key, uint32_t recno) {
            if (last_recno != 0 && key == last_key) {
                std::string shown(key);
                while (!shown.empty() && shown.back() == ' ') shown.pop_back();
                throw EDBEngineError(ErrorCode::KeyViolation,
                                     {"Index: " + tag.entry.name,
                                      "Records " + std::to_string(last_recno) + " and " +
                                          std::to_string(recno) + " have the same key: " + shown,
                                      table_context(s.table)});
            }
            last_key.assign(key);
            last_recno = recno;
        });
    }
    s.buffer += DbfHeader::kEndOfFile;
    s.flush();
    // The header was written first with today's date; count and date are neighbours.
    s.file->write_at(DbfHeader::kDateOffset, date_or_today(s.date) + u32_bytes(s.count));
    TemporaryFile index(*s.folder, s.index);
    mdx::build_index_file(index.file(), admin::new_index_header(s.header.language_driver),
                          std::string(), s.table.stem().string(), s.tags, s.date);
    for (auto& tag : s.tags) tag.entries.reset();
    // Index first: once the table appears under its name, its index is there. Neither name
    // may have appeared meanwhile: nothing that lies there is replaced.
    index.place_new();
    place_table_after_index(*s.folder, s.index, [&] { s.table_tmp->place_new(); });
    s.finished = true;
}

}  // namespace engine

#include <sys/stat.h>

#include "engine/admin_support.h"
#include "engine/byte_order.h"
#include "engine/codepage1250.h"
#include "engine/engine_error.h"
#include "engine/interrupt.h"
#include "engine/key_compare.h"
#include "engine/locks.h"
#include "engine/table_admin.h"
#include "engine/table_core.h"

namespace engine {

namespace {

// Exclusive lock on one byte, released on scope exit.
class HeldLock {
  public:
    HeldLock(int fd, uint64_t offset, ErrorCode refused, const std::string& context)
        : fd_(fd), offset_(offset) {
        if (!locks::try_lock(fd, offset, 1, locks::Patience::Long))
            throw locks::refused(refused, fd, {context});
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { locks::unlock(fd_, offset_, 1); }

  private:
    int fd_;
    uint64_t offset_;
};

std::string shown_key(std::string_view key) {
    std::string text = cp1250::to_utf8(key);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Both files must be writable before anything is locked (a lock on a file open for reading
// only fails with a message nobody understands).
void require_writable_files(detail::TableCore& table) {
    if (!table.table_file().writable())
        throw EDBEngineError(ErrorCode::ReadOnlyTable,
                             {"The table file may only be read.", table.context()});
    if (table.has_index() && !table.index().writable())
        throw EDBEngineError(ErrorCode::ReadOnlyTable, {"The index file may only be read.",
                                                        file_context(table.index().path())});
}

// Sets the record count to the records the file really holds: records of an append cut short
// before its count are counted in, and a count past the end of the file comes down to it.
void restore_count(detail::TableCore& table, ReindexReport& report) {
    DbfRecords records = table.records();
    const uint32_t stored = records.stored_count();
    const uint32_t wanted = table.record_count() + table.records_past_count();
    if (wanted == stored) return;
    {
        HeldLock header(table.table_file().fd(), locks::kBase, ErrorCode::TableLocked,
                        table.context());
        records.write_count(wanted);
        table.table_file().sync();
    }
    table.refresh();
    report.count_restored = {stored, wanted};
}

// A table this rebuild can take whole: no holes in its records, not too many of them.
void require_rebuildable(detail::TableCore& table) {
    if (auto hole = table.first_hole_in_records())
        throw EDBEngineError(ErrorCode::RecordCorrupt, "The table file has holes.",
                             {"Bytes from offset " + std::to_string(*hole) +
                                  " on were never written; restore the table from a backup.",
                              table.context()});
    if (table.record_count() > kMaxRecordsAtOnce)
        throw EDBEngineError(ErrorCode::NotSupported, "The table is too large to rebuild at once.",
                             {"Records: " + std::to_string(table.record_count()) + "; at most " +
                                  std::to_string(kMaxRecordsAtOnce) + ".",
                              table.context()});
}

// Fills each tag with the keys of the live records; a unique tag keeps the first record of
// each key, as dBASE does, and the others are reported.
void collect_entries(detail::TableCore& table, std::vector<mdx::TagBuild>& tags,
                     const std::vector<size_t>& key_fields, ReindexReport& report) {
    const auto& fields = table.header().fields;
    const auto beside = table.index_path() ? *table.index_path() : table.path();
    for (size_t i = 0; i < tags.size(); ++i)
        tags[i].entries.emplace(beside, fields[key_fields[i]].length);
    admin::for_each_record(table.table_file(), table.header(), table.record_count(),
                           [&](uint32_t recno, std::string_view bytes) {
                               if (bytes[0] == '*') return;
                               for (size_t i = 0; i < tags.size(); ++i) {
                                   const FieldInfo& f = fields[key_fields[i]];
                                   tags[i].entries->add(
                                       normalized_key(bytes.substr(f.offset, f.length), f.length),
                                       recno);
                               }
                           });
    for (auto& tag : tags) {
        poll_interrupt();
        if (!tag.header.unique) continue;
        // The first record of a key stays in the index; the others are reported.
        tag.first_of_each_key = true;
        std::optional<ReindexReport::Duplicate> twice;
        auto settle = [&] {
            if (twice && !twice->left_out.empty()) report.duplicates.push_back(std::move(*twice));
            twice.reset();
        };
        std::string last_key;
        tag.entries->for_each([&](std::string_view key, uint32_t recno) {
            if (twice && key == last_key) {
                twice->left_out.push_back(recno);
                return;
            }
            settle();
            last_key.assign(key);
            twice = ReindexReport::Duplicate{tag.entry.name, shown_key(key), recno, {}};
        });
        settle();
    }
}

// Builds the new index beside the old one and renames it into place, with the old file's
// access rights (`like`: the old index, or else the table).
void replace_index(const std::filesystem::path& index, const std::filesystem::path& table,
                   const struct stat& like, const mdx::FileHeader& header,
                   const std::string& region, std::vector<mdx::TagBuild>& tags) {
    TemporaryFile fresh(index);
    mdx::build_index_file(fresh.file(), header, region, table.stem().string(), tags);
    fresh.take_access_of(like);
    // Readers see either the old index or the new one, never a half-written file.
    fresh.replace();
}

// Once the new index is in place: the table names it, and declares code page 1250 when it
// declared none (the engine reads 0 as 1250; other programs would guess another code page).
// Programs that save the table anew clear both bytes.
void mend_header(detail::TableCore& table, ReindexReport& report) {
    const DbfHeader& header = table.header();
    const bool name_index = !header.has_production_index;
    report.code_page_declared = header.language_driver == 0;
    if (!name_index && !report.code_page_declared) return;
    HeldLock lock(table.table_file().fd(), locks::kBase, ErrorCode::TableLocked, table.context());
    if (name_index)
        table.table_file().write_at(DbfHeader::kProductionIndexFlag, std::string(1, '\1'));
    if (report.code_page_declared)
        table.table_file().write_at(DbfHeader::kLanguageDriver,
                                    std::string(1, static_cast<char>(DbfHeader::kLdidCp1250)));
    table.table_file().sync();
}

// The language driver a rebuilt index records: the table's, or 1250 when it declared none.
uint8_t declared_language_driver(const detail::TableCore& table) {
    const uint8_t driver = table.header().language_driver;
    return driver == 0 ? DbfHeader::kLdidCp1250 : driver;
}

}  // namespace

ReindexReport reindex(const std::filesystem::path& path) {
    auto table = detail::TableCore::open(path, detail::OpenMode::Repair);
    if (!table->has_index()) throw EDBEngineError(ErrorCode::IndexNotFound, {table->context()});
    require_writable_files(*table);
    mdx::MdxFile& index = table->index();
    // Nobody appends or changes keys while the index is rebuilt.
    HeldLock append(table->table_file().fd(), locks::kAppend, ErrorCode::TableLocked,
                    table->context());
    HeldLock keys(index.file().fd(), locks::kIndex, ErrorCode::IndexLocked,
                  file_context(index.path()));
    table->refresh();
    ReindexReport report;
    require_rebuildable(*table);  // before anything is written
    restore_count(*table, report);
    require_rebuildable(*table);

    std::vector<mdx::TagBuild> tags;
    std::vector<size_t> key_fields;
    for (size_t slot = 0; slot < index.tags().size(); ++slot) {
        const mdx::Tag& tag = index.tags()[slot];
        auto handle = std::find_if(table->tags().begin(), table->tags().end(),
                                   [&](const TagHandle& t) { return t.slot == slot; });
        if (handle == table->tags().end())
            throw EDBEngineError(ErrorCode::NotSupported, "Index tag cannot be rebuilt.",
                                 {"Index: " + tag.entry.name, "Key: " + tag.header.expression,
                                  file_context(index.path())});
        mdx::TagBuild build;
        build.entry = tag.entry;
        build.header = tag.header;
        build.header_image = tag.header_image;
        // The geometry is taken afresh: a damaged header must not shape the new tree.
        build.header.item_length = mdx::item_length_for(tag.header.key_length);
        build.header.max_keys =
            mdx::max_keys_for(index.header().block_bytes, build.header.item_length);
        put_u16(build.header_image, 14, build.header.max_keys);
        put_u16(build.header_image, 18, build.header.item_length);
        mdx::bump_change_counter(build.header);
        tags.push_back(std::move(build));
        key_fields.push_back(handle->key_field);
    }
    collect_entries(*table, tags, key_fields, report);
    replace_index(*table->index_path(), table->path(), index.file().status(), index.header(),
                  index.header_image(), tags);
    // Handles still holding the old file learn from its change counters that it changed, and
    // then find the new one.
    index.announce_change();
    mend_header(*table, report);
    return report;
}

ReindexReport reindex(const std::filesystem::path& path, const TagSpec& spec) {
    auto table = detail::TableCore::open(path, detail::OpenMode::Repair);
    require_writable_files(*table);
    HeldLock append(table->table_file().fd(), locks::kAppend, ErrorCode::TableLocked,
                    table->context());
    std::optional<HeldLock> keys;
    if (table->has_index())
        keys.emplace(table->index().file().fd(), locks::kIndex, ErrorCode::IndexLocked,
                     file_context(table->index().path()));
    table->refresh();
    ReindexReport report;
    require_rebuildable(*table);  // before anything is written
    restore_count(*table, report);
    require_rebuildable(*table);

    report.index_named_again =
        !table->header().has_production_index && detail::find_production_index(table->path());
    const uint8_t driver = declared_language_driver(*table);
    std::vector<mdx::TagBuild> tags;
    tags.push_back(admin::new_tag(spec, table->header().fields, driver));
    const std::vector<size_t> key_fields{*table->field_index(tags[0].header.expression)};
    collect_entries(*table, tags, key_fields, report);
    const std::filesystem::path index =
        table->index_path().value_or(admin::new_index_path(table->path()));
    // The new file takes the rights of the one it replaces (readable or not), else the table's.
    struct stat like = table->table_file().status();
    if (table->has_index())
        like = table->index().file().status();
    else if (const auto old = status_of(index))
        like = *old;
    replace_index(index, table->path(), like, admin::new_index_header(driver), std::string(), tags);
    if (table->has_index()) table->index().announce_change();
    // Only now that the index exists may the table name it.
    mend_header(*table, report);
    return report;
}

}  // namespace engine

#include "engine/admin_support.h"
#include "engine/byte_order.h"
#include "engine/engine_error.h"
#include "engine/key_compare.h"
#include "engine/locks.h"
#include "engine/table_admin.h"
#include "engine/table_core.h"

namespace engine {

namespace {

// Exclusive lock on one byte, released on scope exit.
class HeldLock {
  public:
    HeldLock(int fd, uint64_t offset, const std::string& what, const std::string& context)
        : fd_(fd), offset_(offset) {
        if (!locks::try_lock(fd, offset, 1, locks::Patience::Long))
            throw EDBEngineError(ErrorCode::TableLocked, what, {context});
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { locks::unlock(fd_, offset_, 1); }

  private:
    int fd_;
    uint64_t offset_;
};

// Fills each tag with the keys of the live records; a unique tag keeps the first record of
// each key, as dBASE does.
void collect_entries(detail::TableCore& table, std::vector<mdx::TagBuild>& tags,
                     const std::vector<size_t>& key_fields) {
    const auto& fields = table.header().fields;
    admin::for_each_record(table.table_file(), table.header(), table.record_count(),
                           [&](uint32_t recno, std::string_view bytes) {
                               if (bytes[0] == '*') return;
                               for (size_t i = 0; i < tags.size(); ++i) {
                                   const FieldInfo& f = fields[key_fields[i]];
                                   tags[i].entries.emplace_back(
                                       normalized_key(bytes.substr(f.offset, f.length), f.length),
                                       recno);
                               }
                           });
    for (auto& tag : tags) {
        admin::sort_entries(tag.entries);
        if (!tag.header.unique) continue;
        auto last = std::unique(tag.entries.begin(), tag.entries.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; });
        tag.entries.erase(last, tag.entries.end());
    }
}

void replace_index(const std::filesystem::path& index, const std::filesystem::path& table,
                   const mdx::FileHeader& header, const std::string& region,
                   std::vector<mdx::TagBuild>& tags) {
    const std::filesystem::path tmp = index.string() + ".tmp";
    {
        File file(tmp, File::Mode::CreateTruncate);
        mdx::build_index_file(file, header, region, table.stem().string(), tags);
        file.sync();
    }
    // Readers see either the old index or the new one, never a half-written file.
    std::filesystem::rename(tmp, index);
    sync_directory(index.parent_path());
}

}  // namespace

void reindex(const std::filesystem::path& path) {
    auto table = detail::TableCore::open(path);
    if (!table->has_index())
        throw EDBEngineError(ErrorCode::IndexNotFound, "Index does not exist.", {table->context()});
    if (!table->table_file().writable())
        throw EDBEngineError(ErrorCode::ReadOnlyTable, "Table is read only.",
                             {"The table file may only be read.", table->context()});
    mdx::MdxFile& index = table->index();
    // Nobody appends or changes keys while the index is rebuilt.
    HeldLock append(table->table_file().fd(), locks::kAppend, "Table locked by another user.",
                    table->context());
    HeldLock keys(index.file().fd(), locks::kIndex, "Index locked by another user.",
                  file_context(index.path()));
    table->refresh();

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
        build.header.change_counter = static_cast<uint8_t>(tag.header.change_counter + 1);
        tags.push_back(std::move(build));
        key_fields.push_back(handle->key_field);
    }
    collect_entries(*table, tags, key_fields);
    replace_index(*table->index_path(), table->path(), index.header(), index.header_image(), tags);
}

void reindex(const std::filesystem::path& path, const TagSpec& spec) {
    auto table = detail::TableCore::open(path, detail::OpenMode::Repair);
    if (!table->table_file().writable())
        throw EDBEngineError(ErrorCode::ReadOnlyTable, "Table is read only.",
                             {"The table file may only be read.", table->context()});
    HeldLock append(table->table_file().fd(), locks::kAppend, "Table locked by another user.",
                    table->context());
    std::vector<mdx::TagBuild> tags{
        admin::new_tag(spec, table->header().fields, table->header().language_driver)};
    const std::vector<size_t> key_fields{*table->field_index(tags[0].header.expression)};
    collect_entries(*table, tags, key_fields);
    const std::filesystem::path index =
        table->index_path().value_or(admin::new_index_path(table->path()));
    if (table->has_index()) {
        HeldLock keys(table->index().file().fd(), locks::kIndex, "Index locked by another user.",
                      file_context(index));
        replace_index(index, table->path(),
                      admin::new_index_header(table->header().language_driver), std::string(),
                      tags);
    } else {
        replace_index(index, table->path(),
                      admin::new_index_header(table->header().language_driver), std::string(),
                      tags);
    }
    if (!table->header().has_production_index) {
        // Only now that the index exists may the table name it.
        HeldLock header(table->table_file().fd(), locks::kBase, "Table locked by another user.",
                        table->context());
        table->table_file().write_at(DbfHeader::kProductionIndexFlag, std::string(1, '\1'));
        table->table_file().sync();
    }
}

}  // namespace engine

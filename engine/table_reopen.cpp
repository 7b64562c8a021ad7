#include "engine/engine_error.h"
#include "engine/file_identity.h"
#include "engine/table_core.h"

// A table replaced under an open handle. Spreadsheets and conversion tools save a dBASE file
// by writing a new one and renaming it over the old (or removing the old one first); the
// handle keeps the old file, whose name is gone. Writes are refused there, and a refresh opens
// the new files.
namespace engine::detail {

std::optional<std::filesystem::path> TableCore::replaced_file() const {
    if (where_name_leads(dbf_, path_) != NameLeads::ToOpenFile) return path_;
    if (mdx_ && where_name_leads(mdx_->file(), mdx_->path()) == NameLeads::Nowhere)
        return mdx_->path();
    return std::nullopt;
}

void TableCore::require_files_in_place() {
    if (auto replaced = replaced_file())
        throw EDBEngineError(ErrorCode::TableReplaced,
                             {"Nothing was written. Refresh the table to open the new file.",
                              file_context(*replaced)});
}

void TableCore::reopen() {
    if (batch_) require_files_in_place();  // a batch's locks are on the old files
    std::unique_ptr<TableCore> fresh = open(path_, mode_);
    if (fresh->layout_->fields != layout_->fields ||
        fresh->layout_->record_length != layout_->record_length)
        throw EDBEngineError(
            ErrorCode::HeaderCorrupt,
            {"The table's structure changed while it was open.", file_context(path_)});
    // The read guard's lock is on the old index: taken again on the new one below.
    const bool guarded = guard_.held();
    guard_.release();
    dbf_ = std::move(fresh->dbf_);
    header_ = std::move(fresh->header_);
    count_ = fresh->count_;
    index_path_ = std::move(fresh->index_path_);
    mdx_ = std::move(fresh->mdx_);
    tags_ = std::move(fresh->tags_);
    read_only_reason_ = std::move(fresh->read_only_reason_);
    // Record locks were on the old file, and went with it.
    record_locks_.clear();
    verified_last_ = 0;
    checked_in_scope_ = 0;
    ++generation_;
    if (guarded && mdx_) {
        guard_.acquire(*mdx_);
        mdx_->set_reads_judged(guard_.shield() == ReadShield::Locked);
    }
}

}  // namespace engine::detail

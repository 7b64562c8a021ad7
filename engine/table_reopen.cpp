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
    fresh->layout_ = layout_;
    fresh->generation_ = generation_ + 1;
    fresh->read_scopes_ = read_scopes_;
    // Record locks were on the old file, and went with it.
    *this = std::move(*fresh);
}

}  // namespace engine::detail

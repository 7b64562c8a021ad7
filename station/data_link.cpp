/*
 * Binds a control to a TDataSource and reads the cursor's record window through the source's
 * table. Every query goes through DataSet() and gives a neutral answer (null, 0 or false) when the
 * link is unbound or the source has no table.
 */
#include "station/data_link.h"

#include <algorithm>

#include "station/data_source.h"
#include "station/table.h"

namespace station {

// Unbinding here removes this link from its source's list, so the source never keeps a pointer to
// a destroyed link.
TDataLink::~TDataLink() {
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* source) {
    // Rebinding to the same source does nothing, so a link is never added twice to one source's
    // list.
    if (source == data_source_) return;
    if (data_source_) data_source_->RemoveLink(this);
    data_source_ = source;
    if (data_source_) data_source_->AddLink(this);
}

TTable* TDataLink::DataSet() const {
    return data_source_ ? data_source_->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    auto* table = DataSet();
    return table && table->Active();
}

bool TDataLink::Editing() const {
    auto* table = DataSet();
    return table &&
           (table->State() == TDataSetState::dsEdit || table->State() == TDataSetState::dsInsert);
}

void TDataLink::SetBufferCount(int rows) {
    // A request of 0 or less becomes 1, and an unchanged count skips the table's recount.
    rows = std::max(rows, 1);
    if (rows == buffer_count_) return;
    buffer_count_ = rows;
    if (auto* table = DataSet()) table->UpdateBufferCount();
}

int TDataLink::RecordCount() const {
    auto* table = DataSet();
    return table ? table->WindowRowCount() : 0;
}

int TDataLink::ActiveRecord() const {
    auto* table = DataSet();
    return table ? table->ActiveRow() : 0;
}

std::optional<std::string> TDataLink::RowText(int row, const TField& field) const {
    auto* table = DataSet();
    if (!table) return std::nullopt;
    // The row is read by the field's position in the file, not by its place in the field list, so
    // reordering columns in the grid does not change which value is read.
    return table->RowValue(row, field.FieldNo());
}

bool TDataLink::Edit() {
    if (data_source_) data_source_->Edit();
    // The result reflects the table's state afterwards. It is also true when the table was already
    // editing, and false when AutoEdit is off and the table is browsing.
    return Editing();
}

}  // namespace station

// The record grid as a screen reader sees it: a table of the rows of the record window and the
// visible fields, with the titles as column headers, the current row selected and the current
// cell the active one, told each time it moves.

#include "ui/data/db_grid_accessible.h"

#include "station/field.h"
#include "station/table.h"
#include "ui/data/db_grid.h"
#include "ui/form.h"

namespace ui::data {

using platform::a11y::Node;
using platform::a11y::Role;
using platform::a11y::State;
using platform::a11y::StateSet;

// --- the table --------------------------------------------------------------------------------

StateSet TDBGrid::accessible_states() const {
    StateSet states = TWinControl::accessible_states();
    states.set(State::ManagesDescendants);
    return states;
}

int TDBGrid::accessible_rows() const {
    return OpenTable() ? link_.RecordCount() : 0;
}

int TDBGrid::accessible_child_count() const {
    // The column headers, the cells row by row, then the scroll bars.
    return accessible_columns() * (accessible_rows() + 1) + TWinControl::accessible_child_count();
}

Node* TDBGrid::accessible_child(int index) const {
    const int columns = accessible_columns();
    const int cells = columns * (accessible_rows() + 1);
    if (index < 0) return nullptr;
    if (index >= cells) return TWinControl::accessible_child(index - cells);
    return Cell(index / columns - 1, index % columns);
}

Node* TDBGrid::accessible_cell(int row, int column) const {
    if (row < 0 || row >= accessible_rows() || column < 0 || column >= ColumnCount())
        return nullptr;
    return Cell(row, column);
}

Node* TDBGrid::accessible_column_header(int column) const {
    if (column < 0 || column >= ColumnCount()) return nullptr;
    return Cell(-1, column);
}

bool TDBGrid::accessible_row_selected(int row) const {
    return OpenTable() && row == link_.ActiveRecord();
}

GridCellAccessible* TDBGrid::Cell(int row, int column) const {
    auto& cell = cells_[{row, column}];
    if (!cell) cell = std::make_unique<GridCellAccessible>(*this, row, column);
    return cell.get();
}

std::string TDBGrid::CellText(int column, int row) const {
    if (column < 0 || column >= ColumnCount()) return {};
    if (row < 0) return ColumnField(column)->DisplayLabel();
    if (!OpenTable() || row >= link_.RecordCount()) return {};
    return link_.RowText(row, *ColumnField(column)).value_or("");
}

void TDBGrid::DoEnter(FocusReason reason) {
    TWinControl::DoEnter(reason);
    ReportActiveCell(true);
}

void TDBGrid::ReportActiveCell(bool always) {
    if (!platform::a11y::layer() || !OpenTable() || ColumnCount() == 0) return;
    const int row = link_.ActiveRecord();
    if (row < 0 || row >= link_.RecordCount()) return;
    // Another record in the same row (the window scrolled) is a move too.
    std::string now = std::to_string(row) + "," + std::to_string(selected_);
    for (int c = 0; c < ColumnCount(); ++c) now += "\x1f" + CellText(c, row);
    if (now == reported_cell_ && !always) return;
    reported_cell_ = std::move(now);
    platform::a11y::notify_active_descendant(*this, *Cell(row, selected_));
}

// --- a cell -----------------------------------------------------------------------------------

Role GridCellAccessible::accessible_role() const {
    return row_ < 0 ? Role::ColumnHeader : Role::TableCell;
}

std::string GridCellAccessible::accessible_name() const {
    return grid_.CellText(column_, row_);
}

StateSet GridCellAccessible::accessible_states() const {
    StateSet states;
    if (grid_.EnabledInTree()) states.set(State::Enabled);
    states.set(State::Visible);
    const gfx::Rect r = row_ < 0 ? grid_.TitleCellRect(column_) : grid_.DataCellRect(column_, row_);
    if (grid_.Showing() && !r.empty() && r.left < grid_.CellArea().right() &&
        r.top < grid_.CellArea().bottom())
        states.set(State::Showing);
    if (row_ < 0) return states;
    states.set(State::Selectable).set(State::Focusable);
    if (grid_.accessible_row_selected(row_)) {
        states.set(State::Selected);
        if (column_ == grid_.SelectedIndex() && grid_.Focused() &&
            grid_.ParentForm()->WindowActive())
            states.set(State::Focused);
    }
    return states;
}

gfx::Rect GridCellAccessible::accessible_bounds() const {
    const gfx::Rect r = row_ < 0 ? grid_.TitleCellRect(column_) : grid_.DataCellRect(column_, row_);
    if (r.empty()) return {};
    const gfx::Rect grid = grid_.accessible_bounds();
    return {grid.left + r.left, grid.top + r.top, r.width, r.height};
}

Node* GridCellAccessible::accessible_parent() const {
    return const_cast<TDBGrid*>(&grid_);
}

void GridCellAccessible::accessible_request(const platform::a11y::Request& request) {
    // Taking the focus on a cell makes it the current cell, as a click on it does.
    if (request.kind != platform::a11y::RequestKind::GrabFocus || row_ < 0) return;
    auto& grid = const_cast<TDBGrid&>(grid_);
    if (!grid.FocusFromPress()) return;
    if (row_ < grid.link_.RecordCount()) grid.MoveToRow(row_);
    grid.SetSelectedIndex(column_);
}

}  // namespace ui::data

/*
 * Maps the grid's column numbers onto the open table's visible fields and keeps the horizontal
 * layout: widths, the leftmost shown column, the current column and hit-testing on the title row.
 * A column number counts visible fields only, so each lookup walks the field list afresh and
 * hidden fields are skipped. Widths the user sets are kept by field name, so they follow a field
 * when it moves. Width and order changes go through LayoutChanged, and horizontal scrolling goes
 * through SetLeftColumn, which also moves the horizontal bar.
 */
#include "ui/data/db_grid.h"

#include <algorithm>
#include <cstdlib>

#include "station/field.h"
#include "station/table.h"

// The grid's columns: one per visible field of the open table, in its field order.

namespace ui::data {

int TDBGrid::ColumnCount() const {
    const station::TTable* table = OpenTable();
    if (!table) return 0;
    return static_cast<int>(std::count_if(table->Fields().begin(), table->Fields().end(),
                                          [](const station::TField* f) { return f->Visible; }));
}

station::TField* TDBGrid::ColumnField(int column) const {
    const station::TTable* table = OpenTable();
    if (!table || column < 0) return nullptr;
    // Counts down through visible fields only; with fields A, B (hidden), C and D, column 2
    // returns D. A column past the last visible field gives null.
    for (station::TField* field : table->Fields())
        if (field->Visible && column-- == 0) return field;
    return nullptr;
}

int TDBGrid::DefaultColumnWidth(const station::TField& field) const {
    // One zero-digit width per display character plus 4 pixels of margin; a zero width of 7 and a
    // display width of 10 give 74, and a wider title in the title font wins.
    const int by_size = gfx::font_metrics(Font()).zero_width * field.DisplayWidth() + 4;
    const int by_title = gfx::text_width(title_font_, field.DisplayLabel()) + 4;
    return std::max(by_size, by_title);
}

int TDBGrid::ColumnWidth(int column) const {
    const station::TField* field = ColumnField(column);
    if (!field) return 0;
    // A width the user dragged overrides the default; it is looked up by field name, not by
    // position.
    if (auto it = user_widths_.find(field->FieldName()); it != user_widths_.end())
        return it->second;
    return DefaultColumnWidth(*field);
}

void TDBGrid::SetColumnWidth(int column, int width) {
    const station::TField* field = ColumnField(column);
    // Zero or negative widths are ignored, so no stored width can collapse a column.
    if (!field || width <= 0) return;
    user_widths_[field->FieldName()] = width;
    LayoutChanged();
}

void TDBGrid::MoveColumn(int from, int to) {
    const int n = ColumnCount();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n) return;
    station::TField* moved = ColumnField(from);
    // The moved field takes the target field's index. In the lines below, moving column 1 to 3
    // shifts columns 2 and 3 left by one, so a current column 2 becomes 1.
    moved->SetIndex(ColumnField(to)->Index());
    // The current cell stays on the same field.
    if (selected_ == from)
        selected_ = to;
    else if (from < selected_ && selected_ <= to)
        --selected_;
    else if (to <= selected_ && selected_ < from)
        ++selected_;
    LayoutChanged();
}

void TDBGrid::SetSelectedIndex(int column) {
    // With no columns the result is 0. Scrolling into view and reporting still run when the column
    // is unchanged, so a call after a row move announces the new cell.
    column = std::clamp(column, 0, std::max(ColumnCount() - 1, 0));
    if (column != selected_) {
        selected_ = column;
        Invalidate();
    }
    MakeSelectedVisible();
    ReportActiveCell();
}

void TDBGrid::SetLeftColumn(int column) {
    column = std::clamp(column, 0, MaxLeftColumn());
    // The bar is set before the early return, so it shows the clamped value even when the column
    // does not change.
    hbar_->SetPosition(column);
    if (column == left_column_) return;
    left_column_ = column;
    Invalidate();
}

int TDBGrid::ColumnsWidth(int from) const {
    int width = 0;
    // Each column counts with its trailing line, so this is the width needed to show every column
    // from from to the end.
    for (int c = std::max(from, 0), n = ColumnCount(); c < n; ++c) width += ColumnWidth(c) + kLine;
    return width;
}

int TDBGrid::MaxLeftColumn() const {
    const int n = ColumnCount();
    // Returns the first column from which all the rest fit beside the indicator; with room 200 and
    // widths 120, 80 and 60 (one line each), column 0 needs 263, column 1 needs 142, so 1.
    const int room = CellArea().width - kIndicatorWidth - kLine;
    for (int c = 0; c < n; ++c)
        if (ColumnsWidth(c) <= room) return c;
    return std::max(n - 1, 0);
}

void TDBGrid::MakeSelectedVisible() {
    // Starts no further right than the current column, then moves right one column at a time until
    // the current column's right edge fits; it stops at the current column, so a too-wide column
    // still shows from its start.
    int left = std::min(left_column_, selected_);
    const int right_edge = CellArea().right();
    const int start = CellArea().left + kIndicatorWidth + kLine;
    auto right_of_selected = [&] {
        int x = start;
        for (int c = left; c <= selected_; ++c) x += ColumnWidth(c) + kLine;
        return x - kLine;
    };
    while (left < selected_ && right_of_selected() > right_edge) ++left;
    SetLeftColumn(left);
}

int TDBGrid::ResizeColumnAt(int x) const {
    // Picks the column whose title right edge is nearest x within kResizeZone pixels, or -1.
    // Columns starting past the visible area are skipped.
    int best = -1, best_distance = kResizeZone + 1;
    for (int c = left_column_, n = ColumnCount(); c < n; ++c) {
        const gfx::Rect r = TitleCellRect(c);
        if (r.left > CellArea().right()) break;
        const int distance = std::abs(x - r.right());
        if (distance < best_distance) best = c, best_distance = distance;
    }
    return best;
}

int TDBGrid::ColumnAt(int x) const {
    if (x >= CellArea().right()) return -1;
    for (int c = left_column_, n = ColumnCount(); c < n; ++c) {
        const gfx::Rect r = TitleCellRect(c);
        // The vertical line after a title counts as part of that column.
        if (x >= r.left && x < r.right() + kLine) return c;
    }
    return -1;
}

void TDBGrid::ScrollColumns(TScrollCode code, int place) {
    int shown = 0;
    // A page is the number of wholly visible columns, at least 1, so paging always moves.
    for (int c = left_column_, n = ColumnCount(); c < n; ++c)
        if (TitleCellRect(c).right() <= CellArea().right()) ++shown;
    const int page = std::max(shown, 1);
    switch (code) {
        case TScrollCode::LineUp:
            SetLeftColumn(left_column_ - 1);
            break;
        case TScrollCode::LineDown:
            SetLeftColumn(left_column_ + 1);
            break;
        case TScrollCode::PageUp:
            SetLeftColumn(left_column_ - page);
            break;
        case TScrollCode::PageDown:
            SetLeftColumn(left_column_ + page);
            break;
        case TScrollCode::ThumbPosition:
            SetLeftColumn(place);
            break;
        case TScrollCode::Top:
            SetLeftColumn(0);
            break;
        case TScrollCode::Bottom:
            SetLeftColumn(MaxLeftColumn());
            break;
    }
}

}  // namespace ui::data

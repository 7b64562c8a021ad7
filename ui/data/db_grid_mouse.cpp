#include "ui/data/db_grid.h"

#include <utility>

#include "station/table.h"

// The grid's mouse: presses on rows and columns, and title drags that resize and move columns.
// The scroll bars handle their own presses.

namespace ui::data {

void TDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (!FocusFromPress()) return;
    if (shift.Contains(ssDouble)) return;  // the second press of a double click
    const gfx::Rect cells = CellArea();
    if (!cells.contains(x, y)) return;
    const int data_top = cells.top + TitleRowHeight() + kLine;
    if (y < data_top) {
        if (button != mbLeft) return;
        if (const int c = ResizeColumnAt(x); c >= 0) {
            drag_ = Drag::Resize;
            drag_column_ = c;
            drag_x_ = x;
            Invalidate();
        } else if (const int m = ColumnAt(x); m >= 0) {
            drag_ = Drag::Move;
            drag_column_ = m;
        }
        return;
    }
    const int row = (y - data_top) / (DataRowHeight() + kLine);
    if (!OpenTable() || row >= RowCount()) return;
    const int column = ColumnAt(x);
    const bool on_indicator = x < cells.left + kIndicatorWidth + kLine;
    if (column < 0 && !on_indicator) return;  // right of the last column: not a cell
    // A press on the current row moves nothing, so a pending edit stays pending (Esc can still
    // abandon it); any other row finishes it first.
    if (row < link_.RecordCount() && row != link_.ActiveRecord()) MoveToRow(row);
    if (column >= 0) SetSelectedIndex(column);
}

void TDBGrid::MouseMove(TShiftState shift, int x, int y) {
    switch (drag_) {
        case Drag::Resize:
            drag_x_ = x;
            Invalidate();
            break;
        case Drag::Move:
            break;
        case Drag::None: {
            const gfx::Rect cells = CellArea();
            const bool on_title = cells.contains(x, y) && y < cells.top + TitleRowHeight() + kLine;
            SetCursor(on_title && ResizeColumnAt(x) >= 0 ? crSizeWE : crDefault);
            break;
        }
    }
    TWinControl::MouseMove(shift, x, y);
}

void TDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && drag_ != Drag::None) {
        const Drag drag = std::exchange(drag_, Drag::None);
        const int column = std::exchange(drag_column_, -1);
        Invalidate();
        switch (drag) {
            case Drag::Resize: {
                const int width = x - TitleCellRect(column).left;
                if (width > 1) SetColumnWidth(column, width);
                break;
            }
            case Drag::Move:
                if (const int to = ColumnAt(x); to >= 0 && to != column) MoveColumn(column, to);
                break;
            case Drag::None:
                break;
        }
    }
    TWinControl::MouseUp(button, shift, x, y);
}

void TDBGrid::CancelMode() {
    vbar_->CancelMode();
    hbar_->CancelMode();
    drag_ = Drag::None;
    drag_column_ = -1;
    Invalidate();
    TWinControl::CancelMode();
}

}  // namespace ui::data

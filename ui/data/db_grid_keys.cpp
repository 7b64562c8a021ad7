/*
 * Turns key presses into grid moves: up, down and the page keys move the table cursor, while left,
 * right, Home, End and Tab change the current column. Ctrl+Delete deletes the current record and
 * Esc cancels a pending edit. Column changes go through SetSelectedIndex, so they scroll and are
 * announced the same way as a click. Leaving the grid first ends any drag and drops an untouched
 * new record.
 */
#include "ui/data/db_grid.h"

#include <algorithm>

#include "platform/event.h"
#include "station/table.h"
#include "ui/data/confirm_delete.h"

// The grid's keys: the cursor up and down, the current column left and right, Ctrl+Delete and
// Esc.

namespace ui::data {

void TDBGrid::DefaultKeyDown(std::uint16_t key, TShiftState shift) {
    // Any key combined with Alt is left to others.
    if (shift.Contains(ssAlt)) return;
    const bool ctrl = shift.Contains(ssCtrl);
    const bool with_shift = shift.Contains(ssShift);
    station::TTable* table = OpenTable();
    const int columns = ColumnCount();
    // With no columns this is 0, the same index SetSelectedIndex clamps to.
    const int last_column = std::max(columns - 1, 0);
    switch (key) {
        case platform::VK_UP:
            if (ctrl)
                MoveToRow(0);
            else
                KeyUp();
            break;
        case platform::VK_DOWN:
            if (ctrl)
                MoveToRow(VisibleRowCount() - 1);
            else
                KeyDown();
            break;
        case platform::VK_PRIOR:
            if (ctrl)
                MoveToRow(0);
            else
                MoveBy(-VisibleRowCount());
            break;
        case platform::VK_NEXT:
            if (ctrl)
                MoveToRow(VisibleRowCount() - 1);
            else
                MoveBy(VisibleRowCount());
            break;
        case platform::VK_LEFT:
            SetSelectedIndex(ctrl ? 0 : std::max(selected_ - 1, 0));
            break;
        case platform::VK_RIGHT:
            SetSelectedIndex(ctrl ? last_column : std::min(selected_ + 1, last_column));
            break;
        case platform::VK_HOME:
            // With a single column there is no other column to reach, so Home and End go to the
            // first or last record instead.
            if (ctrl || columns == 1) {
                if (table) table->First();
            } else {
                SetSelectedIndex(0);
            }
            break;
        case platform::VK_END:
            if (ctrl || columns == 1) {
                if (table) table->Last();
            } else {
                SetSelectedIndex(last_column);
            }
            break;
        case platform::VK_TAB:
            // Tab wraps: past the last column it moves down a record and back to column 0, and
            // Shift+Tab before column 0 moves up a record to the last column.
            if (ctrl || columns == 0) break;
            if (!with_shift) {
                if (selected_ < last_column) {
                    SetSelectedIndex(selected_ + 1);
                } else {
                    KeyDown();
                    SetSelectedIndex(0);
                }
            } else if (selected_ > 0) {
                SetSelectedIndex(selected_ - 1);
            } else {
                KeyUp();
                SetSelectedIndex(last_column);
            }
            break;
        case platform::VK_DELETE:
            if (table && ctrl && !with_shift) DeleteCurrentRecord(*table);
            break;
        case platform::VK_ESCAPE:
            if (table && !ctrl && !with_shift) table->Cancel();
            break;
        default:
            break;
    }
}

void TDBGrid::DoExit() {
    // Ends any scroll-bar press or title drag first, so no drag outlives the focus.
    CancelMode();
    // A new record nobody typed into is not kept once the user goes elsewhere. If dropping it
    // fails, the error keeps the focus here.
    if (InsertingUntouched()) OpenTable()->Cancel();
    TWinControl::DoExit();
}

}  // namespace ui::data

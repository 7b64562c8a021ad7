// The mouse on the record grid: rows, columns, title drags and the scroll bars.

#include <stdexcept>

#include "db_grid_fixture.h"
#include "station/field.h"
#include "tests/ui/menu_text.h"
#include "ui/popup_menu_window.h"

namespace grid_testing {
namespace {

using ui::data::ScrollBarPart;

// The same shuffled stations; the grid shows them sorted, SP1A to SP8H, five rows at a time.
std::vector<Station> eight() {
    return {{"SP8H"}, {"SP1A"}, {"SP6F"}, {"SP3C"}, {"SP5E"}, {"SP2B"}, {"SP7G"}, {"SP4D"}};
}

TEST_F(GridTest, PressOnARowMovesToItAndPicksTheColumn) {
    Start(eight());
    edit->SetFocus();
    Run();
    // DataCellRect takes the column first and then the row, so column 2 of row 3 is a cell of
    // SP4D; the press also pulls the focus back from the edit.
    Click(Centre(grid->DataCellRect(2, 3)));
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(Rows(), "SP1A SP2B SP3C [SP4D] SP5E");
    EXPECT_EQ(grid->SelectedIndex(), 2);

    Click(Centre(grid->IndicatorCellRect(1)));  // the indicator keeps the column
    EXPECT_EQ(Rows(), "SP1A [SP2B] SP3C SP4D SP5E");
    EXPECT_EQ(grid->SelectedIndex(), 2);
}

// The move drops the untouched new record first; the station pressed still becomes current,
// whether it stood above or below the blank row.
TEST_F(GridTest, PressOnTheFirstOrLastPixelLineOfARowMovesToThatRow) {
    Start(eight());
    const char* const shown[] = {"SP1A", "SP2B", "SP3C", "SP4D", "SP5E"};
    ASSERT_EQ(grid->VisibleRowCount(), 5);
    // Each shown row is pressed on its first and last pixel lines and on the line just below it,
    // and all three must make that row's station current.
    for (int row = 0; row < 5; ++row) {
        const gfx::Rect cell = grid->DataCellRect(1, row);
        const struct {
            const char* what;
            int y;
        } lines[] = {
            {"the cell's first line", cell.top},
            {"the cell's last line", cell.bottom() - 1},
            {"the line below the cell", cell.bottom()},
        };
        for (const auto& line : lines) {
            SCOPED_TRACE(std::string(shown[row]) + ", " + line.what);
            // (row + 2) % 5 picks another row in column 0 first, so each test press is a real move
            // of both row and column; row 3, for example, goes to row 0 first.
            Click(Centre(grid->DataCellRect(0, (row + 2) % 5)));  // somewhere else first
            Click({cell.left + 5, line.y});
            EXPECT_EQ(Current(), shown[row]);
            EXPECT_EQ(grid->SelectedIndex(), 1);
        }
    }
    // The last press was on SP5E, and the window never scrolled.
    EXPECT_EQ(Rows(), "SP1A SP2B SP3C SP4D [SP5E]");
}

TEST_F(GridTest, PressBesideAnUntouchedNewRecordMovesToTheStationPressed) {
    Start(eight());
    struct Case {
        const char* what;
        gfx::Point at;
        const char* current;
    } cases[] = {
        {"the row just below", Centre(grid->DataCellRect(0, 3)), "SP3C"},
        {"two rows below", Centre(grid->DataCellRect(0, 4)), "SP4D"},
        {"above", Centre(grid->DataCellRect(0, 0)), "SP1A"},
        {"the bar's down arrow: the station below the bottom row",
         Centre(BarPart(grid->VerticalScrollBar(), ScrollBarPart::HighArrow)), "SP5E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ctrl+Home and two Downs make SP3C current, so each insert puts the blank row into row 2.
        Key(platform::VK_HOME, {.ctrl = true});
        Key(platform::VK_DOWN);
        Key(platform::VK_DOWN);
        table.Insert();
        Run();
        ASSERT_EQ(Rows(), "SP1A SP2B [<null>] SP3C SP4D");
        // The press cancels the blank row, so the rows below it move up, yet the station that was
        // pressed, not the one now under that point, becomes current.
        Click(c.at);
        EXPECT_EQ(table.State(), station::TDataSetState::dsBrowse);
        EXPECT_EQ(Current(), c.current);
    }
}

TEST_F(GridTest, SecondPressOfADoubleClickDoesNothing) {
    Start(eight());
    // A single press marked as the second of a double click, on row 4; SP1A stays current.
    Click(Centre(grid->DataCellRect(0, 4)), 2);
    EXPECT_EQ(Rows(), "[SP1A] SP2B SP3C SP4D SP5E");
}

TEST_F(GridTest, RefusedFocusMakesThePressDoNothing) {
    Start(eight());
    edit->SetFocus();
    Run();
    // The edit's exit handler throws, so the focus cannot leave the edit, and the press must leave
    // both the cursor and the column alone.
    edit->OnExit = [](ui::TObject*) { throw std::runtime_error("cannot leave"); };
    Click(Centre(grid->DataCellRect(1, 2)));
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(Rows(), "[SP1A] SP2B SP3C SP4D SP5E");
    EXPECT_EQ(grid->SelectedIndex(), 0);
}

// Outside the data cells a press only takes the focus: it neither moves the cursor (which would
// save a pending edit) nor changes the current column.
TEST_F(GridTest, PressBesideTheCellsOnlyTakesTheFocus) {
    Start(eight());
    struct Case {
        const char* what;
        gfx::Point at;
    } cases[] = {
        {"right of the last column",
         {grid->DataCellRect(4, 3).right() + 4, grid->DataCellRect(4, 3).top + 5}},
        {"the corner cell", Centre(grid->IndicatorCellRect(-1))},
    };
    ASSERT_LT(cases[0].at.x, grid->VerticalScrollBar().BoundsRect().left);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case makes column 1 current, leaves a changed ADRES pending and moves the focus to
        // the edit. Cancel and Left at the end restore the starting state.
        Key(platform::VK_RIGHT);
        table.Edit();
        table.FieldByName("ADRES").SetAsString("changed");
        edit->SetFocus();
        Run();
        Click(c.at);
        EXPECT_TRUE(grid->Focused());
        EXPECT_EQ(Rows(), "[SP1A] SP2B SP3C SP4D SP5E");
        EXPECT_EQ(table.State(), station::TDataSetState::dsEdit);
        EXPECT_EQ(grid->SelectedIndex(), 1);
        table.Cancel();
        Key(platform::VK_LEFT);
    }
}

TEST_F(GridTest, PressBelowTheRowsOfAShortTableMovesNothing) {
    Start({{"SP1A"}, {"SP2B"}});
    // Row 3 lies below the two stations, so SP1A stays current.
    Click(Centre(grid->DataCellRect(1, 3)));
    EXPECT_EQ(Rows(), "[SP1A] SP2B");
}

TEST_F(GridTest, DraggingATitleBorderResizesTheColumn) {
    Start(eight());
    struct Case {
        const char* what;
        int release_from_left;  // release point, from the column's left edge
        bool changes;
    } cases[] = {
        {"wider", 130, true},
        {"narrower", 20, true},
        {"to one pixel: kept", 1, false},
        {"onto the left edge: kept", 0, false},
        {"left of the column: kept", -5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const gfx::Rect title = grid->TitleCellRect(1);
        const int before = grid->ColumnWidth(1);
        // The drag starts on the title's right border and ends release_from_left pixels right of
        // the title's left edge.
        Drag({title.right(), title.top + 5}, {title.left + c.release_from_left, title.top + 5});
        EXPECT_EQ(grid->ColumnWidth(1), c.changes ? c.release_from_left : before);
        // Resizing never changes the field order.
        EXPECT_EQ(FieldOrder(), "ZNAK ADRES IMIE LOK WOJ");
    }
}

TEST_F(GridTest, DraggingATitleMovesTheColumnAndTheFieldOrder) {
    Start(eight());
    Key(platform::VK_RIGHT);  // ADRES is current
    const gfx::Rect znak = grid->TitleCellRect(0);
    Drag(Centre(znak), Centre(znak));  // no move: nothing changes
    EXPECT_EQ(FieldOrder(), "ZNAK ADRES IMIE LOK WOJ");

    // Dropping ZNAK on column 2's title moves ZNAK there, and the selected column follows ADRES,
    // which is now at index 0.
    Drag(Centre(znak), Centre(grid->TitleCellRect(2)));
    EXPECT_EQ(FieldOrder(), "ADRES IMIE ZNAK LOK WOJ");
    EXPECT_EQ(grid->ColumnField(2)->FieldName(), "ZNAK");
    EXPECT_EQ(grid->ColumnField(grid->SelectedIndex())->FieldName(), "ADRES");
    EXPECT_EQ(grid->TitleCellRect(0).width, grid->ColumnWidth(0));

    // Dropping the last column on the first puts WOJ at index 0 and shifts the others right.
    Drag(Centre(grid->TitleCellRect(4)), Centre(grid->TitleCellRect(0)));
    EXPECT_EQ(FieldOrder(), "WOJ ADRES IMIE ZNAK LOK");
}

TEST_F(GridTest, ScrollBarThumbShowsOnlyBeginAndEnd) {
    Start(eight());
    struct Step {
        const char* what;
        // A TTable member that moves the cursor, called through .* below.
        void (station::TTable::*move)();
        // The thumb has five places, 0 to 4: 0 at the first record, 4 at the last, and 2 anywhere
        // in between.
        int place;
    } steps[] = {
        {"at the first record", &station::TTable::First, 0},
        {"in between", &station::TTable::Next, 2},
        {"at the last", &station::TTable::Last, 4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        (table.*s.move)();
        Run();
        EXPECT_EQ(grid->VerticalScrollPlace(), s.place);
    }
}

TEST_F(GridTest, ScrollBarArrowsAndPagesMoveTheCursor) {
    Start(eight());
    struct Step {
        const char* what;
        ScrollBarPart part;
        const char* rows;
    } steps[] = {
        {"down arrow: the record below the bottom row", ScrollBarPart::HighArrow,
         "SP2B SP3C SP4D SP5E [SP6F]"},
        {"up arrow: the record above the top row", ScrollBarPart::LowArrow,
         "[SP1A] SP2B SP3C SP4D SP5E"},
        {"page down", ScrollBarPart::HighPage, "SP2B SP3C SP4D SP5E [SP6F]"},
        {"page up", ScrollBarPart::LowPage, "[SP1A] SP2B SP3C SP4D SP5E"},
    };
    // The focus starts on the edit, so each click must also bring it to the grid.
    edit->SetFocus();
    Run();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Click(Centre(BarPart(grid->VerticalScrollBar(), s.part)));
        // From SP1A at the top, the down arrow goes to SP6F, just below the bottom row SP5E; the
        // up arrow goes back to SP1A, just above the top row SP2B. Page down moves five records.
        EXPECT_EQ(Rows(), s.rows);
        EXPECT_TRUE(grid->Focused());
    }
}

TEST_F(GridTest, ThumbActsOnlyWhenLetGo) {
    Start(eight());
    const auto& bar = grid->VerticalScrollBar();
    // These events are sent straight to the backend, so their points are converted to form
    // coordinates here.
    const gfx::Point thumb = grid->ClientToForm(Centre(BarPart(bar, ScrollBarPart::Thumb)));
    const gfx::Point bottom = grid->ClientToForm({thumb.x, bar.BoundsRect().bottom() - 1});
    backend.mouse_move(form->Handle(), thumb.x, thumb.y);
    backend.mouse_down(form->Handle(), thumb.x, thumb.y);
    backend.mouse_move(form->Handle(), bottom.x, bottom.y - 40, {.left = true});
    backend.mouse_move(form->Handle(), bottom.x, bottom.y, {.left = true});
    Run();
    EXPECT_EQ(Rows(), "[SP1A] SP2B SP3C SP4D SP5E");  // nothing while dragging
    backend.mouse_up(form->Handle(), bottom.x, bottom.y);
    Run();
    // Let go at the bottom, the thumb counts as place 4 and the last record, SP8H, becomes
    // current.
    EXPECT_EQ(Rows(), "SP4D SP5E SP6F SP7G [SP8H]");
    EXPECT_EQ(grid->VerticalScrollPlace(), 4);

    // Let go at each place in turn, each step starting where the one before ended.
    struct Case {
        int place;
        const char* rows;
    } cases[] = {
        {2, "SP4D SP5E SP6F SP7G [SP8H]"},  // the middle does nothing
        {1, "[SP3C] SP4D SP5E SP6F SP7G"},  // a page up
        {3, "SP4D SP5E SP6F SP7G [SP8H]"},  // a page down
        {0, "[SP1A] SP2B SP3C SP4D SP5E"}, {4, "SP4D SP5E SP6F SP7G [SP8H]"},
    };
    const gfx::Rect area = bar.BoundsRect();
    const int room = area.height - 3 * ui::data::GridScrollBar::kSize;  // the thumb's travel
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        const gfx::Point from = Centre(BarPart(bar, ScrollBarPart::Thumb));
        // The top arrow, then place quarters of the travel, then half a thumb, which centres the
        // thumb on that place.
        const int to = area.top + ui::data::GridScrollBar::kSize + c.place * room / 4 +
                       ui::data::GridScrollBar::kSize / 2;
        Drag(from, {from.x, to});
        EXPECT_EQ(Rows(), c.rows);
    }
}

std::vector<Station> twenty() {
    std::vector<Station> stations;
    // Single-digit numbers get a leading zero so that string order follows the numbers: SP01 to
    // SP20.
    for (int i = 1; i <= 20; ++i) stations.push_back({(i < 10 ? "SP0" : "SP") + std::to_string(i)});
    return stations;
}

// A held arrow acts at once, again after 400 ms and then every 100 ms, while the pointer is on it;
// letting go acts no more.
TEST_F(GridTest, HoldingABarArrowRepeatsWhileThePointerIsOnIt) {
    Start(twenty());
    const gfx::Point arrow =
        grid->ClientToForm(Centre(BarPart(grid->VerticalScrollBar(), ScrollBarPart::HighArrow)));
    // A point inside the rows, used to move the pointer off the arrow while the button stays held.
    const gfx::Point off = grid->ClientToForm({100, 60});
    backend.mouse_move(form->Handle(), arrow.x, arrow.y);
    backend.mouse_down(form->Handle(), arrow.x, arrow.y);
    Run();
    EXPECT_EQ(Current(), "SP06");  // the record below the bottom row
    const struct {
        const char* what;
        gfx::Point pointer;
        int wait_ms;
        const char* current;
    } steps[] = {
        {"not yet", arrow, 399, "SP06"},      {"the first repeat", arrow, 1, "SP07"},
        {"not yet again", arrow, 99, "SP07"}, {"every 100 ms", arrow, 1, "SP08"},
        {"pointer off", off, 300, "SP08"},    {"pointer back", arrow, 100, "SP09"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        backend.mouse_move(form->Handle(), s.pointer.x, s.pointer.y, {.left = true});
        backend.advance_clock(std::chrono::milliseconds(s.wait_ms));
        Run();
        EXPECT_EQ(Current(), s.current);
    }
    backend.mouse_up(form->Handle(), arrow.x, arrow.y);
    // After the release, even a full second adds no move.
    backend.advance_clock(std::chrono::milliseconds(1000));
    Run();
    EXPECT_EQ(Current(), "SP09");
}

// A held page area pages again and again, until the thumb comes under the pointer.
TEST_F(GridTest, HoldingAPageAreaRepeatsUntilTheThumbReachesThePointer) {
    struct Case {
        const char* what;
        int from_bottom;  // the pointer's distance from the bar's bottom edge
        const char* after_repeats;
    } cases[] = {
        {"low in the track", 20, "SP16"},
        {"where the thumb stands between the ends", 60, "SP06"},
    };
    Start(twenty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case, with SP01 current.
        Reopen(twenty());
        const gfx::Rect area = grid->VerticalScrollBar().BoundsRect();
        const gfx::Point at{Centre(area).x, area.bottom() - c.from_bottom};
        // The pointer must fall in the page area below the thumb.
        ASSERT_EQ(grid->VerticalScrollBar().PartAt(at.x - area.left, at.y - area.top),
                  ScrollBarPart::HighPage);
        const gfx::Point p = grid->ClientToForm(at);
        backend.mouse_move(form->Handle(), p.x, p.y);
        backend.mouse_down(form->Handle(), p.x, p.y);
        Run();
        EXPECT_EQ(Current(), "SP06");  // a page down at once
        // Two repeat times. Low in the track, both repeats page on, from SP06 to SP11 and then
        // SP16. At 60 pixels the thumb already stands under the pointer after the first page, so
        // SP06 stays.
        for (int ms : {400, 100}) {
            backend.advance_clock(std::chrono::milliseconds(ms));
            Run();
        }
        EXPECT_EQ(Current(), c.after_repeats);
        backend.mouse_up(form->Handle(), p.x, p.y);
        Run();
    }
}

// A right click on the vertical bar opens its shortcut menu; each command takes the focus
// into the grid and moves the cursor as the bar's own parts do.
TEST_F(GridTest, TheVerticalBarsShortcutMenuMovesTheCursor) {
    Start(twenty());
    const gfx::Rect area = grid->VerticalScrollBar().BoundsRect();
    const gfx::Point middle{Centre(area).x, Centre(area).y};
    // From the SP08 to SP12 window with SP10 current, Page Up and Page Down move five records
    // (SP05, SP15), and Scroll Up and Scroll Down go one past the window (SP07, SP13). Scroll Here
    // near an end goes to that end, and in the middle it does nothing.
    struct Case {
        const char* what;
        const char* command;
        int y;  // where on the bar the right click is
        const char* current;
    } cases[] = {
        {"top", "Top", middle.y, "SP01"},
        {"bottom", "Bottom", middle.y, "SP20"},
        {"page up", "Page Up", middle.y, "SP05"},
        {"page down", "Page Down", middle.y, "SP15"},
        {"scroll up: the record above the top row", "Scroll Up", middle.y, "SP07"},
        {"scroll down: the record below the bottom row", "Scroll Down", middle.y, "SP13"},
        {"scroll here, low on the track: the last", "Scroll Here", area.bottom() - 20, "SP20"},
        {"scroll here, high on the track: the first", "Scroll Here", area.top + 20, "SP01"},
        {"scroll here, in the middle: nothing", "Scroll Here", middle.y, "SP10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(table.Locate("ZNAK", "SP10", 0));  // the window: SP08 .. SP12
        edit->SetFocus();
        Run();
        const gfx::Point p = grid->ClientToForm({middle.x, c.y});
        backend.mouse_move(form->Handle(), p.x, p.y);
        backend.click(form->Handle(), p.x, p.y, platform::MouseButton::Right);
        Run();
        ASSERT_EQ(ui_test::MenuText(app),
                  "Scroll Here|-|Top|Bottom|-|Page Up|Page Down|-|Scroll Up|Scroll Down");
        // Opening the menu alone moves nothing.
        EXPECT_EQ(Current(), "SP10");
        const auto* menu = dynamic_cast<ui::TPopupMenuWindow*>(app.MenuForm());
        int index = 0;
        while (menu->Items()[index].Caption != c.command) ++index;
        const gfx::Rect item = menu->ItemRect(index);
        // A click five pixels inside the item chooses it and closes the menu.
        backend.click(menu->Handle(), item.left + 5, item.top + 5);
        Run();
        EXPECT_EQ(ui_test::MenuText(app), "(closed)");
        EXPECT_EQ(Current(), c.current);
        EXPECT_TRUE(grid->Focused());
    }
}

// A bar has no double click: the second press of one on an arrow or a page area acts again.
TEST_F(GridTest, AQuickSecondPressOnABarArrowOrPageActsAgain) {
    Start(twenty());
    const gfx::Rect area = grid->VerticalScrollBar().BoundsRect();
    const int x = Centre(area).x;
    struct Case {
        const char* what;
        // from_last starts the case on SP20 instead of SP01.
        bool from_last;
        gfx::Point at;
        const char* current;
    } cases[] = {
        {"down arrow: two rows below the bottom one", false,
         Centre(BarPart(grid->VerticalScrollBar(), ScrollBarPart::HighArrow)), "SP07"},
        {"up arrow: two rows above the top one", true,
         Centre(BarPart(grid->VerticalScrollBar(), ScrollBarPart::LowArrow)), "SP14"},
        {"page down twice", false, {x, area.bottom() - ui::data::GridScrollBar::kSize - 3}, "SP11"},
        {"page up twice", true, {x, area.top + ui::data::GridScrollBar::kSize + 3}, "SP10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen(twenty());
        if (c.from_last) table.Last();
        Run();
        Click(c.at, 1);
        // The second press carries a click count of 2, yet it acts again: the down arrow goes from
        // SP06 to SP07.
        Click(c.at, 2);
        EXPECT_EQ(Current(), c.current);
    }
}

// The horizontal bar has the shortcut menu too, with the words for sideways.
TEST_F(GridTest, TheHorizontalBarsShortcutMenuScrollsTheColumns) {
    Start(eight());
    // At 200 pixels the five columns no longer fit, so the horizontal bar appears.
    grid->SetWidth(200);
    Run();
    ASSERT_TRUE(grid->HorizontalScrollBarVisible());
    // The left column read back after asking for 99 is the furthest the grid scrolls, and it is
    // kept as last.
    grid->SetLeftColumn(99);
    const int last = grid->LeftColumn();
    grid->SetLeftColumn(0);
    ASSERT_GT(last, 1);
    const gfx::Rect area = grid->HorizontalScrollBar().BoundsRect();
    const int y = Centre(area).y;
    struct Step {
        const char* command;
        int x;  // where on the bar the right click is
        int left_column;
    } steps[] = {
        {"Right Edge", Centre(area).x, last},     {"Scroll Left", Centre(area).x, last - 1},
        {"Left Edge", Centre(area).x, 0},         {"Scroll Right", Centre(area).x, 1},
        {"Scroll Here", area.right() - 20, last}, {"Scroll Here", area.left + 20, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        edit->SetFocus();
        Run();
        const gfx::Point p = grid->ClientToForm({s.x, y});
        backend.mouse_move(form->Handle(), p.x, p.y);
        backend.click(form->Handle(), p.x, p.y, platform::MouseButton::Right);
        Run();
        ASSERT_EQ(ui_test::MenuText(app),
                  "Scroll Here|-|Left Edge|Right Edge|-|Page Left|Page Right|-|Scroll Left|Scroll "
                  "Right");
        const auto* menu = dynamic_cast<ui::TPopupMenuWindow*>(app.MenuForm());
        int index = 0;
        while (menu->Items()[index].Caption != s.command) ++index;
        const gfx::Rect item = menu->ItemRect(index);
        backend.click(menu->Handle(), item.left + 5, item.top + 5);
        Run();
        EXPECT_EQ(grid->LeftColumn(), s.left_column);
        EXPECT_TRUE(grid->Focused());
    }
}

TEST_F(GridTest, NarrowGridScrollsColumnsSideways) {
    Start(eight());
    EXPECT_FALSE(grid->HorizontalScrollBarVisible());
    grid->SetWidth(200);
    Run();
    ASSERT_TRUE(grid->HorizontalScrollBarVisible());
    // The bar takes room from the rows.
    EXPECT_EQ(table.WindowRowCount(), grid->VisibleRowCount());
    Key(platform::VK_END);  // the last column is scrolled into view
    EXPECT_GT(grid->LeftColumn(), 0);
    EXPECT_FALSE(grid->TitleCellRect(4).empty());
    // Column 0 has scrolled out of view, so its title rectangle is empty.
    EXPECT_TRUE(grid->TitleCellRect(0).empty());
    const int left = grid->LeftColumn();
    Click(Centre(BarPart(grid->HorizontalScrollBar(), ScrollBarPart::LowArrow)));
    // The left arrow scrolls one column back.
    EXPECT_EQ(grid->LeftColumn(), left - 1);
    EXPECT_EQ(grid->SelectedIndex(), 4);  // scrolling sideways keeps the current column
}

}  // namespace
}  // namespace grid_testing

// The station grid in the main window: its place, the tab order around it, letters typed into
// it, and how it follows a search.

#include "resources/grid_indicators.h"
#include "station/table.h"
#include "ui/data/db_edit.h"
#include "ui/data/db_grid.h"
#include "ui/data/db_navigator.h"
#include "ui/edit.h"
#include "ui/panel.h"
#include "ui/speed_button.h"
#include "window_fixture.h"

namespace window::testing {
namespace {

using platform::VK_RETURN;
using platform::VK_TAB;

// Each test calls Start with the stations it needs; the helpers below drive the grid and read its
// indicator column from the drawn frame.
class RecordGridTest : public WindowTest {
  protected:
    // Twelve callsigns, from SPAX (i = 0) through SPJX (i = 9) to SPLX (i = 11), in callsign
    // order; they are more than the grid's five visible rows, so the table has records outside the
    // window.
    std::vector<Station> Stations() const {
        std::vector<Station> list;
        for (int i = 0; i < 12; ++i)
            list.push_back({"SP" + std::string(1, static_cast<char>('A' + i)) + "X"});
        return list;
    }
    // Clicks 5 pixels inside the cell of column 1 on the given visible row, so the click lands on
    // data and not on the indicator column or a cell border.
    void ClickGridRow(int row) {
        const gfx::Rect cell = form->DBGrid1->DataCellRect(1, row);
        Click(*form->DBGrid1, cell.left + 5, cell.top + 5);
    }
    void Press(ui::data::TNavigateBtn kind) { Click(*form->DBNavigator1->Button(kind), 15, 13); }
    // Whether the indicator cell of a grid row shows the arrow of the browse state.
    bool ArrowOnRow(int row) { return PictureOnRow(row, resources::GridIndicator::Browse); }
    // The indicator picture is placed against the cell's right edge with a one pixel gap and
    // centred vertically: a cell 18 high and a picture 10 high put it 4 pixels below the cell's
    // top.
    bool PictureOnRow(int row, resources::GridIndicator which) {
        const auto& frame = Frame();
        const gfx::Image& arrow = resources::GridIndicatorImage(which);
        const gfx::Rect cell = form->DBGrid1->IndicatorCellRect(row);
        const gfx::Point at = form->DBGrid1->ClientToForm(
            {cell.right() - arrow.width - 1, cell.top + (cell.height - arrow.height) / 2});
        // Only blackness is compared, with the frame's top byte masked off, so any two non-black
        // colours count as equal; the first pixel that differs returns false.
        for (int y = 0; y < arrow.height; ++y)
            for (int x = 0; x < arrow.width; ++x)
                if (((frame.at(at.x + x, at.y + y) & 0xFFFFFF) == gfx::clBlack) !=
                    (arrow.at(x, y) == gfx::clBlack))
                    return false;
        return true;
    }
};

TEST_F(RecordGridTest, SitsOnThePanelWithItsDesignSettings) {
    Start(Stations());
    auto* grid = form->DBGrid1;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Parent(), form->Panel1);
    EXPECT_EQ(grid->BoundsRect(), (gfx::Rect{7, 232, 609, 120}));
    EXPECT_EQ(grid->TabOrder(), 0);
    EXPECT_EQ(grid->DataSource(), form->DataSource1);
    // Bound before the table opened: the first window already fills the grid's rows.
    EXPECT_EQ(form->Table1->WindowRowCount(), grid->VisibleRowCount());
    EXPECT_EQ(grid->VisibleRowCount(), 5);
    EXPECT_EQ(grid->ColumnField(0)->FieldName(), "ZNAK");
    // Lime callsigns on black in the first data row.
    const gfx::Rect cell = grid->DataCellRect(0, 0);
    const gfx::Point at = grid->ClientToForm({cell.left, cell.top});
    // More black pixels than the cell is wide means at least one full line's worth of background
    // around the lime text.
    EXPECT_GT(CountColour(at.x, at.y, cell.width, cell.height, gfx::clLime), 10);
    EXPECT_GT(CountColour(at.x, at.y, cell.width, cell.height, gfx::clBlack), cell.width);
}

// Each case puts the focus on its starting control, lets the loop settle it, then sends Tab with
// the case's modifiers and checks where the focus went.
TEST_F(RecordGridTest, TabOrderRunsThroughTheGrid) {
    Start(Stations());
    struct Case {
        const char* what;
        ui::TWinControl* from;
        platform::KeyModifiers modifiers;
        ui::TWinControl* to;
    } cases[] = {
        {"tab from the search box", form->Edit1, {}, form->DBGrid1},
        {"shift+tab from the callsign field", form->DBEdit1, {.shift = true}, form->DBGrid1},
        {"shift+tab from the search box", form->Edit1, {.shift = true}, form->DBEdit5},
        {"tab from the last record field", form->DBEdit5, {}, form->Edit1},
        {"tab in the grid", form->DBGrid1, {}, form->DBGrid1},
        {"shift+tab in the grid", form->DBGrid1, {.shift = true}, form->DBGrid1},
        {"ctrl+tab leaves the grid", form->DBGrid1, {.ctrl = true}, form->DBEdit1},
        {"ctrl+shift+tab leaves the grid backwards",
         form->DBGrid1,
         {.shift = true, .ctrl = true},
         form->Edit1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.from->SetFocus();
        // The focus change is processed before the key arrives, so the Tab starts from the case's
        // control.
        Run();
        Key(VK_TAB, c.modifiers);
        EXPECT_TRUE(c.to->Focused());
    }
}

// The search box has the focus at start, so the first Tab moves into the grid.
TEST_F(RecordGridTest, TabInTheGridWalksItsColumns) {
    Start(Stations());
    Key(VK_TAB);
    ASSERT_TRUE(form->DBGrid1->Focused());
    // The column index runs 1 to 4, and the Tab after column 4 wraps to column 0.
    for (int column : {1, 2, 3, 4, 0}) {
        Key(VK_TAB);
        EXPECT_EQ(form->DBGrid1->SelectedIndex(), column);
    }
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SPBX");  // the last column led to the next
}

// Clicking data row 1 moves the table to the second station, SPBX.
TEST_F(RecordGridTest, TypingZInTheGridClosesTheProgram) {
    Start(Stations());
    Click(*form->DBGrid1, form->DBGrid1->DataCellRect(0, 1).left + 3,
          form->DBGrid1->DataCellRect(0, 1).top + 3);
    ASSERT_TRUE(form->DBGrid1->Focused());
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SPBX");
    // An x in the grid neither ends the program nor moves the record; only the z does.
    Type("x");
    EXPECT_FALSE(app->Terminated());
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SPBX");
    Type("z");
    EXPECT_TRUE(app->Terminated());
}

TEST_F(RecordGridTest, StationFoundBySearchStandsInTheGridWithTheArrow) {
    Start(Stations());
    // The search box has the focus at start, so the typed query goes there and Enter searches for
    // it.
    Type("spjx");
    Key(VK_RETURN);
    auto* table = form->Table1;
    ASSERT_EQ(table->FieldValues("ZNAK"), "SPJX");
    const int row = table->ActiveRow();
    // The found station must be inside the grid's visible window for its indicator to be drawn.
    ASSERT_LT(row, form->DBGrid1->VisibleRowCount());
    EXPECT_EQ(table->RowValue(row, 0), "SPJX");
    EXPECT_TRUE(ArrowOnRow(row));
    for (int other = 0; other < form->DBGrid1->VisibleRowCount(); ++other) {
        if (other != row) {
            EXPECT_FALSE(ArrowOnRow(other)) << "row " << other;
        }
    }
}

TEST_F(RecordGridTest, IndicatorFollowsTypingPostAndCancel) {
    Start(Stations());
    auto* table = form->Table1;
    Click(*form->DBEdit3, 10, 10);
    Type("a");
    // One typed letter puts the table in edit and the row's indicator changes from the arrow to
    // the edit picture.
    EXPECT_TRUE(PictureOnRow(table->ActiveRow(), resources::GridIndicator::Edit));
    Press(ui::data::nbPost);
    EXPECT_TRUE(ArrowOnRow(table->ActiveRow()));
    Click(*form->DBEdit3, 10, 10);
    Type("b");
    Press(ui::data::nbCancel);
    EXPECT_TRUE(ArrowOnRow(table->ActiveRow()));
    // The posted "a" is stored upper case as "A"; the cancelled "b" leaves it unchanged.
    EXPECT_EQ(table->FieldValues("IMIE"), "A");
}

// Insert from the navigator while the grid has the focus, then a click into a record field: the
// untouched new record is dropped as the focus leaves the grid.
TEST_F(RecordGridTest, NewRecordStartedFromTheGridIsDroppedWhenTheFocusLeavesIt) {
    Start(Stations());
    // In callsign order row 2 is SPCX, the record the insert is started from.
    ClickGridRow(2);
    ASSERT_TRUE(form->DBGrid1->Focused());
    Press(ui::data::nbInsert);
    EXPECT_EQ(form->Table1->State(), station::TDataSetState::dsInsert);
    EXPECT_TRUE(PictureOnRow(2, resources::GridIndicator::Insert));
    Click(*form->DBEdit3, 10, 10);
    EXPECT_EQ(form->Table1->State(), station::TDataSetState::dsBrowse);
    // Dropping the insert brings the table back to SPCX, the record the insert was started on.
    EXPECT_EQ(form->DBEdit1->Text(), "SPCX");
    EXPECT_TRUE(form->DBEdit3->Focused());
}

TEST_F(RecordGridTest, ClickOnTheCurrentRowThenEscAbandonsTheFieldsChange) {
    Start(Stations());
    Click(*form->DBEdit2, 10, 10);
    Type("tarnow");
    ClickGridRow(0);  // the current row: the field writes its text, nothing moves
    EXPECT_EQ(form->Table1->State(), station::TDataSetState::dsEdit);
    Key(platform::VK_ESCAPE);
    EXPECT_EQ(form->Table1->State(), station::TDataSetState::dsBrowse);
    // Esc drops the typed address, so the field stays null and the edit box empties.
    EXPECT_EQ(form->Table1->FieldValues("ADRES"), std::nullopt);
    EXPECT_EQ(form->DBEdit2->Text(), "");

    Click(*form->DBEdit2, 10, 10);
    Type("tarnow");
    ClickGridRow(1);  // another row: the change is saved before the move
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SPBX");
    // Row 0 column 1 is the first station's address, stored upper case before the grid moved on.
    EXPECT_EQ(form->Table1->RowValue(0, 1), "TARNOW");
}

}  // namespace
}  // namespace window::testing

// The station grid in the main window: its place, the tab order around it, letters typed into
// it, and how it follows a search.

#include "resources/grid_indicators.h"
#include "station/table.h"
#include "ui/data/db_grid.h"
#include "ui/edit.h"
#include "ui/panel.h"
#include "window_fixture.h"

namespace window::testing {
namespace {

using platform::VK_RETURN;
using platform::VK_TAB;

class RecordGridTest : public WindowTest {
  protected:
    std::vector<Station> Stations() const {
        std::vector<Station> list;
        for (int i = 0; i < 12; ++i)
            list.push_back({"SP" + std::string(1, static_cast<char>('A' + i)) + "X"});
        return list;
    }
    // Whether the indicator cell of a grid row shows the arrow of the browse state.
    bool ArrowOnRow(int row) {
        const auto& frame = Frame();
        const ui::Image& arrow = resources::GridIndicatorImage(resources::GridIndicator::Browse);
        const ui::Rect cell = form->DBGrid1->IndicatorCellRect(row);
        const ui::Point at = form->DBGrid1->ClientToForm(
            {cell.right() - arrow.width - 1, cell.top + (cell.height - arrow.height) / 2});
        for (int y = 0; y < arrow.height; ++y)
            for (int x = 0; x < arrow.width; ++x)
                if (((frame.at(at.x + x, at.y + y) & 0xFFFFFF) == ui::clBlack) !=
                    (arrow.at(x, y) == ui::clBlack))
                    return false;
        return true;
    }
};

TEST_F(RecordGridTest, SitsOnThePanelWithItsDesignSettings) {
    Start(Stations());
    auto* grid = form->DBGrid1;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Parent(), form->Panel1);
    EXPECT_EQ(grid->BoundsRect(), (ui::Rect{7, 232, 609, 120}));
    EXPECT_EQ(grid->TabOrder(), 0);
    EXPECT_EQ(grid->DataSource(), form->DataSource1);
    // Bound before the table opened: the first window already fills the grid's rows.
    EXPECT_EQ(form->Table1->WindowRowCount(), grid->VisibleRowCount());
    EXPECT_EQ(grid->VisibleRowCount(), 5);
    EXPECT_EQ(grid->ColumnField(0)->FieldName(), "ZNAK");
    // Lime callsigns on black in the first data row.
    const ui::Rect cell = grid->DataCellRect(0, 0);
    const ui::Point at = grid->ClientToForm({cell.left, cell.top});
    EXPECT_GT(CountColour(at.x, at.y, cell.width, cell.height, ui::clLime), 10);
    EXPECT_GT(CountColour(at.x, at.y, cell.width, cell.height, ui::clBlack), cell.width);
}

TEST_F(RecordGridTest, TabFromTheSearchBoxEntersTheGridAndStaysThere) {
    Start(Stations());
    ASSERT_TRUE(form->Edit1->Focused());
    Key(VK_TAB);
    EXPECT_TRUE(form->DBGrid1->Focused());
    for (int column : {1, 2, 3, 4, 0}) {
        Key(VK_TAB);
        EXPECT_TRUE(form->DBGrid1->Focused());
        EXPECT_EQ(form->DBGrid1->SelectedIndex(), column);
    }
    Key(VK_TAB, {.shift = true});
    EXPECT_TRUE(form->DBGrid1->Focused());
}

TEST_F(RecordGridTest, TypingZInTheGridClosesTheProgram) {
    Start(Stations());
    Click(*form->DBGrid1, form->DBGrid1->DataCellRect(0, 1).left + 3,
          form->DBGrid1->DataCellRect(0, 1).top + 3);
    ASSERT_TRUE(form->DBGrid1->Focused());
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SPBX");
    Type("x");
    EXPECT_FALSE(app->Terminated());
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SPBX");
    Type("z");
    EXPECT_TRUE(app->Terminated());
}

TEST_F(RecordGridTest, StationFoundBySearchStandsInTheGridWithTheArrow) {
    Start(Stations());
    Type("spjx");
    Key(VK_RETURN);
    auto* table = form->Table1;
    ASSERT_EQ(table->FieldValues("ZNAK"), "SPJX");
    const int row = table->ActiveRow();
    ASSERT_LT(row, form->DBGrid1->VisibleRowCount());
    EXPECT_EQ(table->RowValue(row, 0), "SPJX");
    EXPECT_TRUE(ArrowOnRow(row));
    for (int other = 0; other < form->DBGrid1->VisibleRowCount(); ++other)
        if (other != row) EXPECT_FALSE(ArrowOnRow(other)) << "row " << other;
}

}  // namespace
}  // namespace window::testing

// What the record grid draws: titles, lines, the indicator pictures, the current cell.

#include <functional>

#include "db_grid_fixture.h"
#include "gfx/font.h"
#include "resources/grid_indicators.h"
#include "station/field.h"

namespace grid_testing {
namespace {

using resources::GridIndicator;

std::vector<Station> eight() {
    return {{"SP8H", "Kraków"}, {"SP1A"}, {"SP6F"}, {"SP3C"},
            {"SP5E"},           {"SP2B"}, {"SP7G"}, {"SP4D"}};
}

// Counts the pixels of r that are exactly colour, scanning the half-open ranges left..right()-1
// and top..bottom()-1, so an empty rectangle gives 0.
int CountColour(const gfx::Rect& r, gfx::Color colour, std::function<gfx::Color(int, int)> pixel) {
    int n = 0;
    for (int y = r.top; y < r.bottom(); ++y)
        for (int x = r.left; x < r.right(); ++x) n += pixel(x, y) == colour;
    return n;
}

class GridPaintTest : public GridTest {
  protected:
    // A frame drawn anew, in the grid's coordinates.
    std::function<gfx::Color(int, int)> Snapshot() {
        // The frame is taken once, so the returned reader shows the grid as it was at this call
        // and a later change needs a new Snapshot.
        form->Repaint();
        const gfx::Image* frame = backend.last_frame(form->Handle());
        return [frame, this](int x, int y) {
            const gfx::Point at = grid->ClientToForm({x, y});
            // Only the low 24 bits are compared, so a colour matches on its red, green and blue
            // alone.
            return frame->at(at.x, at.y) & 0xFFFFFF;
        };
    }
    // Each call repaints and reads a new frame, so counts taken after a state change see that
    // change.
    int Count(const gfx::Rect& r, gfx::Color colour) { return CountColour(r, colour, Snapshot()); }
    // Whether the indicator cell of a row shows this picture and nothing else.
    bool ShowsIndicator(int row, GridIndicator which) {
        // The picture is placed right-aligned one pixel inside the cell and centred vertically
        // with integer division; in the 11-pixel-wide indicator cell a picture 7 wide would start
        // 3 pixels from the cell's left.
        const auto pixel = Snapshot();
        const gfx::Image& picture = resources::GridIndicatorImage(which);
        const gfx::Rect cell = grid->IndicatorCellRect(row);
        const int left = cell.right() - picture.width - 1;
        const int top = cell.top + (cell.height - picture.height) / 2;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                // Only black is checked: every pixel in the picture's box must be black on screen
                // exactly where the picture is black, and any other colour is ignored.
                const bool ink = picture.at(x, y) == gfx::clBlack;
                if ((pixel(left + x, top + y) == gfx::clBlack) != ink) return false;
            }
        return true;
    }
};

TEST_F(GridPaintTest, RowsAndColumnsTakeTheirSizesFromTheFonts) {
    Start(eight());
    const gfx::Font data = grid->Font();
    const gfx::Font title = grid->TitleFont();
    // Both row heights are expected to be 17, four pixels more than this 13-pixel text height.
    ASSERT_EQ(gfx::text_height(data), 13);
    EXPECT_EQ(grid->TitleRowHeight(), 17);
    EXPECT_EQ(grid->DataRowHeight(), 17);
    // 120 pixels hold the title row and five whole data rows, lines included.
    EXPECT_EQ(grid->VisibleRowCount(), 5);
    // The table's record window is expected to hold exactly as many records as the grid shows
    // rows.
    EXPECT_EQ(table.WindowRowCount(), 5);
    const int zero = gfx::font_metrics(data).zero_width;
    // Column widths are counted in widths of the digit zero plus 4 pixels: 11 digits for column 0
    // and 60 for column 1.
    EXPECT_EQ(grid->ColumnWidth(0), 11 * zero + 4);
    EXPECT_EQ(grid->ColumnWidth(1), 60 * zero + 4);
    // Three digits are narrower than the title "WOJ": the title decides.
    ASSERT_GT(gfx::text_width(title, "WOJ"), 3 * zero);
    EXPECT_EQ(grid->ColumnWidth(4), gfx::text_width(title, "WOJ") + 4);
    EXPECT_EQ(grid->IndicatorCellRect(0).width, 11);

    // A taller grid shows more rows, and the record window follows.
    grid->SetHeight(120 + 2 * 18);
    EXPECT_EQ(grid->VisibleRowCount(), 7);
    EXPECT_EQ(table.WindowRowCount(), 7);
}

TEST_F(GridPaintTest, TitleRowAndIndicatorColumnAreRaisedFixedCells) {
    Start(eight());
    const auto pixel = Snapshot();
    // Row -1 is the title row, so this is the corner cell above the indicator column.
    const gfx::Rect corner = grid->IndicatorCellRect(-1);
    const gfx::Rect title = grid->TitleCellRect(0);
    const gfx::Rect indicator = grid->IndicatorCellRect(2);
    for (const gfx::Rect& cell : {corner, title, indicator}) {
        // Highlight on the top and left edges and shadow on the right and bottom edges give the
        // raised look; the black grid lines lie just outside the cell.
        EXPECT_EQ(pixel(cell.left + 1, cell.top), gfx::clBtnHighlight);
        EXPECT_EQ(pixel(cell.left, cell.top + 1), gfx::clBtnHighlight);
        EXPECT_EQ(pixel(cell.right() - 1, cell.top + 2), gfx::clBtnShadow);
        EXPECT_EQ(pixel(cell.left + 2, cell.bottom() - 1), gfx::clBtnShadow);
        EXPECT_EQ(pixel(cell.right(), cell.top + 2), gfx::clBlack);    // line right of it
        EXPECT_EQ(pixel(cell.left + 2, cell.bottom()), gfx::clBlack);  // line below it
    }
    // Inside the frame a fixed cell is filled with the button face colour.
    EXPECT_EQ(pixel(indicator.left + 1, indicator.top + 1), gfx::clBtnFace);
    // The caption "ZNAK" in the title font.
    EXPECT_GT(Count(title.inflated(-1), gfx::clWindowText), 10);
}

TEST_F(GridPaintTest, DataCellsAreLimeOnBlackWithSilverLines) {
    Start(eight());
    // Focus moves to the edit so the grid's current-cell highlight does not cover the cell being
    // checked.
    edit->SetFocus();
    table.Last();  // SP8H, the only station with an address, on the bottom row
    Run();
    const auto pixel = Snapshot();
    // Cells are addressed as (column, row): column 1 holds the address, and row 4 is the bottom of
    // the five visible rows.
    const gfx::Rect written = grid->DataCellRect(1, 4);
    const gfx::Rect blank = grid->DataCellRect(1, 3);
    // Data cells are separated by silver lines just past their right and bottom edges.
    EXPECT_EQ(pixel(written.right(), written.top + 3), gfx::clSilver);
    EXPECT_EQ(pixel(written.left + 3, written.bottom()), gfx::clSilver);
    EXPECT_EQ(pixel(written.left + 1, written.top + 1), gfx::clBlack);
    EXPECT_GT(Count(written, gfx::clLime), 10);
    // The station on row 3 has no address, so its cell holds no text pixels at all.
    EXPECT_EQ(Count(blank, gfx::clLime), 0);
    // Right of the last column is the grid's background.
    const gfx::Rect woj = grid->TitleCellRect(4);
    // Three pixels past the last title column there is no silver line, only the black background.
    EXPECT_EQ(pixel(woj.right() + 3, written.top + 3), gfx::clBlack);
}

TEST_F(GridPaintTest, CurrentCellIsHighlightedOnlyWhileFocused) {
    Start(eight());
    // Down and Right make row 1, column 1 the current cell.
    Key(platform::VK_DOWN);
    Key(platform::VK_RIGHT);
    const gfx::Rect current = grid->DataCellRect(1, 1);
    // More than half of the current cell is expected in the highlight colour, while its neighbours
    // have none.
    EXPECT_GT(Count(current, gfx::clHighlight), current.width * current.height / 2);
    EXPECT_EQ(Count(grid->DataCellRect(0, 1), gfx::clHighlight), 0);
    EXPECT_EQ(Count(grid->DataCellRect(1, 0), gfx::clHighlight), 0);
    // The dotted focus rectangle inverts every other pixel of the outline.
    const auto pixel = Snapshot();
    EXPECT_NE(pixel(current.left, current.top), pixel(current.left + 1, current.top));

    edit->SetFocus();
    Run();
    // Once focus leaves the grid, no pixel anywhere in the grid is in the highlight colour.
    EXPECT_EQ(Count(grid->ClientRect(), gfx::clHighlight), 0);
}

TEST_F(GridPaintTest, IndicatorFollowsTheState) {
    Start(eight());
    // Two Downs put the current record on row 2, where every step expects the indicator.
    Key(platform::VK_DOWN);
    Key(platform::VK_DOWN);
    struct Step {
        const char* what;
        std::function<void(station::TTable&)> act;
        int row;
        GridIndicator picture;
    } steps[] = {
        {"browse", [](station::TTable&) {}, 2, GridIndicator::Browse},
        {"edit",
         [](station::TTable& t) {
             t.Edit();
             t.FieldByName("IMIE").SetAsString("Jan");
         },
         2, GridIndicator::Edit},
        {"posted", [](station::TTable& t) { t.Post(); }, 2, GridIndicator::Browse},
        {"insert", [](station::TTable& t) { t.Insert(); }, 2, GridIndicator::Insert},
        {"cancelled", [](station::TTable& t) { t.Cancel(); }, 2, GridIndicator::Browse},
    };
    // The steps run in order on the same table, so Post ends the Edit begun before it and Cancel
    // drops the Insert.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(table);
        Run();
        EXPECT_TRUE(ShowsIndicator(s.row, s.picture));
        // The other visible rows must have no black inside their indicator cells, so only one row
        // shows a picture.
        for (int row : {0, 1, 3, 4}) {
            const gfx::Rect cell = grid->IndicatorCellRect(row);
            EXPECT_EQ(Count(cell.inflated(-1), gfx::clBlack), 0) << "row " << row;
        }
    }
    // The three pictures differ.
    EXPECT_FALSE(ShowsIndicator(2, GridIndicator::Edit));
    EXPECT_FALSE(ShowsIndicator(2, GridIndicator::Insert));
}

TEST_F(GridPaintTest, EmptyTableShowsOneBlankRow) {
    Start({});
    // With no records the grid is expected to report a row count of 1.
    EXPECT_EQ(grid->RowCount(), 1);
    const auto pixel = Snapshot();
    const gfx::Rect row = grid->DataCellRect(0, 0);
    // The silver line right of the blank row's cell shows that it is drawn as a data row.
    EXPECT_EQ(pixel(row.right(), row.top + 3), gfx::clSilver);
    // Nothing below it but the background.
    const gfx::Rect below = grid->DataCellRect(0, 1);
    EXPECT_EQ(pixel(below.right(), below.top + 3), gfx::clBlack);
    // The indicator column under the blank row shows the background, not a raised cell.
    EXPECT_EQ(pixel(grid->IndicatorCellRect(1).left + 1, below.top + 3), gfx::clBlack);
}

}  // namespace
}  // namespace grid_testing

/*
 * Draws the grid: a sunken border, the title row, then one line per row with an indicator cell on
 * the left and the text of the shown columns. Paint refreshes the scroll bars first, then clips to
 * the cell area and draws titles before rows, so anything past the area is cut off. Column loops
 * start at the leftmost shown column and stop at the first cell that begins past the right edge.
 * The current cell is highlighted only while the grid has the focus and the table is open.
 */
#include "ui/data/db_grid.h"

#include "resources/grid_indicators.h"
#include "station/field.h"
#include "station/table.h"

namespace ui::data {

using station::TDataSetState;

void TDBGrid::PaintFixedCell(gfx::Canvas& canvas, const gfx::Rect& cell) const {
    canvas.fill_rect(cell, fixed_color_);
    canvas.frame_3d(cell, gfx::clBtnHighlight, gfx::clBtnShadow);
}

void TDBGrid::PaintTitles(gfx::Canvas& canvas) const {
    const gfx::Rect corner = IndicatorCellRect(-1);
    PaintFixedCell(canvas, corner);
    // Black lines on each fixed cell's right and bottom edges separate the fixed parts; the extra
    // kLine length closes the corners.
    canvas.vline(corner.right(), corner.top, corner.height + kLine, gfx::clBlack);
    int right = corner.right() + kLine;
    for (int c = left_column_, n = ColumnCount(); c < n; ++c) {
        const gfx::Rect cell = TitleCellRect(c);
        if (cell.left >= CellArea().right()) break;
        PaintFixedCell(canvas, cell);
        canvas.text_rect(cell.inflated(-1), cell.left + kTextInset, cell.top + kTextInset,
                         ColumnField(c)->DisplayLabel(), title_font_);
        canvas.vline(cell.right(), cell.top, cell.height + kLine, gfx::clBlack);
        right = cell.right() + kLine;
    }
    // The line under the titles runs only as far as the last title drawn, not across the whole
    // area.
    canvas.hline(corner.left, corner.bottom(), right - corner.left, gfx::clBlack);
}

void TDBGrid::PaintRows(gfx::Canvas& canvas) const {
    const station::TTable* table = OpenTable();
    const int records = link_.RecordCount();
    const int active = link_.ActiveRecord();
    const bool focused = Focused();
    const int columns = ColumnCount();
    const gfx::Rect cells = CellArea();
    for (int row = 0, rows = RowCount(); row < rows; ++row) {
        const gfx::Rect indicator = IndicatorCellRect(row);
        if (indicator.top >= cells.bottom()) break;
        PaintFixedCell(canvas, indicator);
        // The active row's indicator picture follows the table's state: edit or insert while a
        // change is pending, browse otherwise.
        if (table && row == active) {
            auto which = resources::GridIndicator::Browse;
            if (table->State() == TDataSetState::dsEdit) which = resources::GridIndicator::Edit;
            if (table->State() == TDataSetState::dsInsert) which = resources::GridIndicator::Insert;
            const gfx::Image& picture = resources::GridIndicatorImage(which);
            // Placed one pixel in from the cell's right edge and centred vertically.
            canvas.draw_image(indicator.right() - picture.width - 1,
                              indicator.top + (indicator.height - picture.height) / 2, picture,
                              resources::kGridIndicatorTransparent);
        }
        canvas.hline(indicator.left, indicator.bottom(), indicator.width + kLine, gfx::clBlack);
        canvas.vline(indicator.right(), indicator.top, indicator.height + kLine, gfx::clBlack);

        for (int c = left_column_; c < columns; ++c) {
            const gfx::Rect cell = DataCellRect(c, row);
            if (cell.left >= cells.right()) break;
            std::string text;
            // Rows past the record count are drawn empty but still ruled.
            if (row < records) text = link_.RowText(row, *ColumnField(c)).value_or("");
            const bool current = table && focused && row == active && c == selected_;
            TFont font = Font();
            TColor background = Color();
            if (current) {
                font.color = gfx::clHighlightText;
                background = gfx::clHighlight;
            }
            canvas.text_rect(cell, cell.left + kTextInset, cell.top + kTextInset, text, font,
                             background);
            if (current) canvas.focus_rect(cell);
            // Data cells are ruled in silver, unlike the black lines around fixed cells.
            canvas.vline(cell.right(), cell.top, cell.height + kLine, gfx::clSilver);
            canvas.hline(cell.left, cell.bottom(), cell.width + kLine, gfx::clSilver);
        }
    }
}

void TDBGrid::Paint(gfx::Canvas& canvas) {
    UpdateScrollBars();
    if (border_style_ == bsSingle) canvas.edge(ClientRect(), gfx::Edge::Sunken);
    const gfx::Rect cells = CellArea();
    canvas.fill_rect(cells, Color());
    canvas.push_clip(cells);
    PaintTitles(canvas);
    PaintRows(canvas);
    // The resize drag shows as a one-pixel inverted line at the pointer, drawn inside the clip so
    // it stays within the cell area.
    if (drag_ == Drag::Resize) canvas.invert_rect({drag_x_, cells.top, 1, cells.height});
    canvas.pop();
    // The bars paint themselves; the square between them is the grid's.
    if (HorizontalScrollBarVisible()) {
        const gfx::Rect inner = Inner();
        // A kBarSize square at the inner rectangle's bottom-right corner.
        canvas.fill_rect({inner.right() - kBarSize, inner.bottom() - kBarSize, kBarSize, kBarSize},
                         gfx::clBtnFace);
    }
}

}  // namespace ui::data

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ui/data/control_link.h"
#include "ui/data/db_grid_scroll_bar.h"
#include "ui/win_control.h"

namespace station {
class TDataSource;
class TField;
class TTable;
}  // namespace station

namespace ui::data {

class GridCellAccessible;

enum TBorderStyle : std::uint8_t { bsNone, bsSingle };

// The record grid: one row per record of the table's record window, one column per visible
// field in the table's field order, a title row and an indicator column. It never edits cells:
// it moves the cursor (keys, mouse, scroll bar), deletes the current record after a
// confirmation, cancels a pending edit on Esc, and lets the user resize and move columns. Held
// scroll-bar arrows and page areas repeat; both bars have the standard shortcut menus.
// Whatever moves the cursor elsewhere is followed through the table's notices.
class TDBGrid : public TWinControl {
  public:
    explicit TDBGrid(TComponent* AOwner);
    ~TDBGrid() override;

    station::TDataSource* DataSource() const;
    void SetDataSource(station::TDataSource* source);
    // The table behind the data source while it is open, else nullptr.
    station::TTable* OpenTable() const;

    TBorderStyle BorderStyle() const { return border_style_; }
    void SetBorderStyle(TBorderStyle style);
    // The data cells take Font() and Color(); titles their own font; fixed cells FixedColor.
    const TFont& TitleFont() const { return title_font_; }
    void SetTitleFont(const TFont& font);
    TColor FixedColor() const { return fixed_color_; }
    void SetFixedColor(TColor color);

    // --- columns: one per visible field of the open table, in its field order ---
    int ColumnCount() const;
    station::TField* ColumnField(int column) const;
    // Pixels: the user's width once the column was resized, else one worked out from the fonts.
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // Moves a column to another place; the table's field order changes the same way.
    void MoveColumn(int from, int to);
    // The current column.
    int SelectedIndex() const { return selected_; }
    void SetSelectedIndex(int column);
    // The first data column shown right of the indicator (columns left of it are scrolled out).
    int LeftColumn() const { return left_column_; }
    void SetLeftColumn(int column);

    // --- rows ---
    // Cell heights; a 1-pixel line follows each row.
    int TitleRowHeight() const;
    int DataRowHeight() const;
    // Data rows that fit wholly; the record window is asked to hold this many.
    int VisibleRowCount() const;
    // Data rows drawn: the record window's rows, or one blank row for an empty table.
    int RowCount() const;

    // --- geometry in client coordinates; empty rectangles for cells scrolled out ---
    gfx::Rect TitleCellRect(int column) const;
    gfx::Rect DataCellRect(int column, int row) const;
    // Row -1 is the corner cell above the indicator column.
    gfx::Rect IndicatorCellRect(int row) const;
    const GridScrollBar& VerticalScrollBar() const { return *vbar_; }
    const GridScrollBar& HorizontalScrollBar() const { return *hbar_; }
    bool HorizontalScrollBarVisible() const;
    // Where the vertical bar's thumb stands: 0 at BOF, 4 at EOF, 2 in between.
    int VerticalScrollPlace() const;

    // Runs a command of the vertical scroll bar as a press on the bar does: the grid takes the
    // focus first and does nothing when it cannot.
    void Scroll(TScrollCode code, int place = 0);

    bool WantsTab() const override { return true; }
    bool AcceptsTypedChars() const override { return false; }
    // Scales the title font with the rest.
    void ScaleBy(int M, int D) override;

    // --- accessibility: a table of the record window's rows and the columns, the current row
    // selected and the current cell active (db_grid_accessible.cpp) ---
    platform::a11y::StateSet accessible_states() const override;
    std::uint32_t accessible_parts() const override { return platform::a11y::kTable; }
    int accessible_child_count() const override;
    platform::a11y::Node* accessible_child(int index) const override;
    int accessible_rows() const override;
    int accessible_columns() const override { return ColumnCount(); }
    platform::a11y::Node* accessible_cell(int row, int column) const override;
    platform::a11y::Node* accessible_column_header(int column) const override;
    bool accessible_row_selected(int row) const override;
    // The text a cell shows (row -1: the title).
    std::string CellText(int column, int row) const;

  protected:
    platform::a11y::Role DefaultAccessibleRole() const override {
        return platform::a11y::Role::Table;
    }
    void DoEnter(FocusReason reason) override;
    void Paint(gfx::Canvas& canvas) override;
    void DefaultKeyDown(std::uint16_t key, TShiftState shift) override;
    void DoExit() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CancelMode() override;
    void BoundsChanged() override;
    void FontChanged() override;
    void ParentFontChanged() override;

    // implementation details follow
  private:
    friend class GridCellAccessible;

    static constexpr int kLine = 1;             // width of the grid lines
    static constexpr int kIndicatorWidth = 11;  // the indicator column
    static constexpr int kTextInset = 2;        // text from a cell's top-left corner
    static constexpr int kResizeZone = 2;       // how near a title border a press starts a resize
    static constexpr int kBorder = 2;           // the sunken edge of bsSingle
    static constexpr int kScrollPlaces = 4;  // the vertical bar's places: 0 BOF, 2 between, 4 EOF
    static constexpr int kBarSize = GridScrollBar::kSize;

    // What a held mouse button is doing to the titles.
    enum class Drag { None, Resize, Move };

    // The table's notices.
    void DataEvent(station::TDataEvent event, const station::DataEventInfo& info);
    // Fonts, bounds or fields changed: scroll bars, visible rows, record window size.
    void LayoutChanged();
    void UpdateScrollBars();
    // The client area inside the border.
    gfx::Rect Inner() const;
    // The cells' area: the inner area less the scroll bars.
    gfx::Rect CellArea() const;

    // Columns (db_grid_columns.cpp).
    int DefaultColumnWidth(const station::TField& field) const;
    int ColumnsWidth(int from) const;
    // The column whose right border line is near x in the title row, or -1.
    int ResizeColumnAt(int x) const;
    // The data column at x, or -1 (indicator, or right of the last column).
    int ColumnAt(int x) const;
    void MakeSelectedVisible();
    int MaxLeftColumn() const;
    // The horizontal bar's commands: columns scroll sideways, the current one stays.
    void ScrollColumns(TScrollCode code, int place);

    // The cursor's moves, all through the table.
    void MoveBy(int distance);
    // To the record shown in a row of the record window (-1 and RecordCount() are the records
    // just above and below it), counted on the rows as they stand.
    void MoveToRow(int row);
    void KeyUp();
    void KeyDown();
    bool InsertingUntouched() const;

    // Tells a screen reader of a new current cell (another row, column or record), or of the
    // current one anyway with `always`.
    void ReportActiveCell(bool always = false);
    GridCellAccessible* Cell(int row, int column) const;

    // Painting (db_grid_paint.cpp).
    void PaintTitles(gfx::Canvas& canvas) const;
    void PaintRows(gfx::Canvas& canvas) const;
    void PaintFixedCell(gfx::Canvas& canvas, const gfx::Rect& cell) const;

    ControlLink link_{[this](auto event, const auto& info) { DataEvent(event, info); }};
    TBorderStyle border_style_ = bsSingle;
    TFont title_font_ = DefaultFont();
    TColor fixed_color_ = gfx::clBtnFace;
    std::map<std::string, int> user_widths_;  // by field name: widths the user dragged
    int selected_ = 0;
    int left_column_ = 0;
    GridScrollBar* vbar_ = nullptr;  // owned by the grid, as its children
    GridScrollBar* hbar_ = nullptr;

    Drag drag_ = Drag::None;
    int drag_column_ = -1;  // the column being resized or moved
    int drag_x_ = 0;        // where the pointer is while resizing

    // The cells a screen reader asked for, by row (-1 for the titles) and column.
    mutable std::map<std::pair<int, int>, std::unique_ptr<GridCellAccessible>> cells_;
    std::string reported_cell_;  // the current cell as a screen reader was last told of it
};

}  // namespace ui::data

/*
 * Drives the record grid from its data link. Settings, fonts and bounds all lead to LayoutChanged,
 * which clamps the column indexes, places both scroll bars and sizes the link's record window to
 * the rows that fit. A state notice lays the grid out again; other notices only refresh the bars,
 * the picture and the cell reported to a screen reader. Cursor moves go only through the open
 * table, and the vertical bar has places 0 to kScrollPlaces that stand for BOF, between and EOF,
 * not for record numbers.
 */
#include "ui/data/db_grid.h"

#include <algorithm>

#include "station/data_source.h"
#include "station/table.h"
#include "ui/data/db_grid_accessible.h"

namespace ui::data {

using station::TDataSetState;

TDBGrid::TDBGrid(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetParentColor(false);
    SetColor(gfx::clWindow);
    // Both bars exist before the SetBounds below, so the layout work it may set off can place
    // them.
    vbar_ = new GridScrollBar(this, true);
    vbar_->SetMax(kScrollPlaces);
    vbar_->SetShortcutMenu(true);
    vbar_->OnScroll = [this](TScrollCode code, int place) { Scroll(code, place); };
    hbar_ = new GridScrollBar(this, false);
    hbar_->SetShortcutMenu(true);
    hbar_->OnScroll = [this](TScrollCode code, int place) { ScrollColumns(code, place); };
    SetBounds(0, 0, 320, 120);
}

TDBGrid::~TDBGrid() = default;

// --- settings ---------------------------------------------------------------------------------

station::TDataSource* TDBGrid::DataSource() const {
    return link_.DataSource();
}

void TDBGrid::SetDataSource(station::TDataSource* source) {
    link_.SetDataSource(source);
    LayoutChanged();
}

station::TTable* TDBGrid::OpenTable() const {
    return link_.Active() ? link_.DataSet() : nullptr;
}

void TDBGrid::SetBorderStyle(TBorderStyle style) {
    border_style_ = style;
    LayoutChanged();
}

void TDBGrid::SetTitleFont(const TFont& font) {
    title_font_ = font;
    LayoutChanged();
}

void TDBGrid::SetFixedColor(TColor color) {
    fixed_color_ = color;
    Invalidate();
}

void TDBGrid::ScaleBy(int M, int D) {
    TWinControl::ScaleBy(M, D);
    // The title font is the grid's own, so the base scaling does not reach it; e.g. height -11 at
    // 120/96 gives -13.75, rounded to -14.
    title_font_.height = ScaleValue(title_font_.height, M, D);
    LayoutChanged();
}

void TDBGrid::BoundsChanged() {
    TWinControl::BoundsChanged();
    LayoutChanged();
}

void TDBGrid::FontChanged() {
    TWinControl::FontChanged();
    LayoutChanged();
}

void TDBGrid::ParentFontChanged() {
    TWinControl::ParentFontChanged();
    LayoutChanged();
}

// --- rows and geometry ------------------------------------------------------------------------

int TDBGrid::TitleRowHeight() const {
    // Four pixels pad the title text: a 13-pixel font gives a 17-pixel title row.
    return gfx::text_height(title_font_) + 4;
}

int TDBGrid::DataRowHeight() const {
    // A 13-pixel font gives 13 + 3 + 1 = 17 pixels.
    return gfx::text_height(Font()) + 3 + kLine;
}

int TDBGrid::VisibleRowCount() const {
    // E.g. a cell area 100 high less the title and its line (17 + 1) leaves 82, and 82 / (17 + 1)
    // is 4 rows; at least 1 row even when none fits.
    const int room = CellArea().height - (TitleRowHeight() + kLine);
    return std::max(room / (DataRowHeight() + kLine), 1);
}

int TDBGrid::RowCount() const {
    // An empty table still shows one blank row.
    return std::max(link_.RecordCount(), 1);
}

gfx::Rect TDBGrid::Inner() const {
    return border_style_ == bsSingle ? ClientRect().inflated(-kBorder) : ClientRect();
}

bool TDBGrid::HorizontalScrollBarVisible() const {
    // The width of the vertical bar is always set aside, since that bar is never hidden.
    return kIndicatorWidth + kLine + ColumnsWidth(0) > Inner().width - kBarSize;
}

gfx::Rect TDBGrid::CellArea() const {
    const gfx::Rect inner = Inner();
    const int bottom_bar = HorizontalScrollBarVisible() ? kBarSize : 0;
    // Clamped so a grid smaller than its bars gets an empty area, not negative sizes.
    return {inner.left, inner.top, std::max(inner.width - kBarSize, 0),
            std::max(inner.height - bottom_bar, 0)};
}

gfx::Rect TDBGrid::TitleCellRect(int column) const {
    if (column < left_column_ || column >= ColumnCount()) return {};
    const gfx::Rect cells = CellArea();
    int x = cells.left + kIndicatorWidth + kLine;
    // Each earlier shown column adds its width and its line; e.g. cell left 2, widths 64 and 40:
    // column 2 starts at 2 + 11 + 1 + 65 + 41 = 120.
    for (int c = left_column_; c < column; ++c) x += ColumnWidth(c) + kLine;
    return {x, cells.top, ColumnWidth(column), TitleRowHeight()};
}

gfx::Rect TDBGrid::DataCellRect(int column, int row) const {
    gfx::Rect r = TitleCellRect(column);
    if (r.empty() || row < 0) return {};
    const int pitch = DataRowHeight() + kLine;
    return {r.left, CellArea().top + TitleRowHeight() + kLine + row * pitch, r.width,
            DataRowHeight()};
}

gfx::Rect TDBGrid::IndicatorCellRect(int row) const {
    const gfx::Rect cells = CellArea();
    // Row -1 is the corner cell, as tall as the title row.
    if (row < 0) return {cells.left, cells.top, kIndicatorWidth, TitleRowHeight()};
    const int pitch = DataRowHeight() + kLine;
    return {cells.left, cells.top + TitleRowHeight() + kLine + row * pitch, kIndicatorWidth,
            DataRowHeight()};
}

int TDBGrid::VerticalScrollPlace() const {
    const station::TTable* table = OpenTable();
    if (!table || table->Bof()) return 0;
    return table->Eof() ? kScrollPlaces : kScrollPlaces / 2;
}

// --- following the table ----------------------------------------------------------------------

void TDBGrid::UpdateScrollBars() {
    // Notices can arrive before the constructor has made both bars.
    if (!vbar_ || !hbar_) return;  // still being built
    const gfx::Rect inner = Inner();
    const bool horizontal = HorizontalScrollBarVisible();
    vbar_->SetBounds(inner.right() - kBarSize, inner.top, kBarSize,
                     inner.height - (horizontal ? kBarSize : 0));
    // A thumb the user is dragging keeps its place until released.
    if (!vbar_->Dragging()) vbar_->SetPosition(VerticalScrollPlace());
    hbar_->SetVisible(horizontal);
    if (horizontal)
        hbar_->SetBounds(inner.left, inner.bottom() - kBarSize, inner.width - kBarSize, kBarSize);
    // The horizontal bar's places are column indexes.
    hbar_->SetMax(MaxLeftColumn());
    hbar_->SetPosition(left_column_);
}

void TDBGrid::LayoutChanged() {
    if (!hbar_) return;  // still being built
    left_column_ = std::clamp(left_column_, 0, MaxLeftColumn());
    // With no columns the selected index becomes 0.
    selected_ = std::clamp(selected_, 0, std::max(ColumnCount() - 1, 0));
    UpdateScrollBars();
    // The link holds exactly the rows that fit wholly, so the record window follows every size or
    // font change.
    link_.SetBufferCount(VisibleRowCount());
    Invalidate();
}

void TDBGrid::DataEvent(station::TDataEvent event, const station::DataEventInfo&) {
    switch (event) {
        case station::TDataEvent::StateChange:
            // Opening and closing bring and take the fields.
            LayoutChanged();
            break;
        case station::TDataEvent::CheckBrowseMode:
        case station::TDataEvent::UpdateRecord:
            break;  // the grid holds no input of its own
        default:
            // Scrolls and record or field changes leave the columns alone: only the thumb, the
            // picture and the reported cell are updated.
            UpdateScrollBars();
            Invalidate();
            ReportActiveCell();
            break;
    }
}

// --- moving the cursor ------------------------------------------------------------------------

void TDBGrid::MoveBy(int distance) {
    if (station::TTable* table = OpenTable()) table->MoveBy(distance);
}

void TDBGrid::MoveToRow(int row) {
    int distance = row - link_.ActiveRecord();
    // The move first drops an untouched new record, and the rows below it close up: a row shown
    // below it is one step nearer once it is gone.
    if (distance > 0 && InsertingUntouched()) --distance;
    // E.g. the active record 2 is an untouched insert and row 4 is the target: distance 2 becomes
    // 1.
    MoveBy(distance);
}

bool TDBGrid::InsertingUntouched() const {
    const station::TTable* table = OpenTable();
    return table && table->State() == TDataSetState::dsInsert && !table->Modified();
}

void TDBGrid::KeyUp() {
    station::TTable* table = OpenTable();
    if (!table) return;
    // Up from an untouched new record at the end drops it instead of moving.
    if (InsertingUntouched() && table->Eof())
        table->Cancel();
    else
        table->MoveBy(-1);
}

void TDBGrid::KeyDown() {
    station::TTable* table = OpenTable();
    if (!table) return;
    // Never adds a record: an untouched new one at the end stays, one elsewhere is dropped.
    if (InsertingUntouched()) {
        if (!table->Eof()) table->Cancel();
        return;
    }
    table->MoveBy(1);
}

void TDBGrid::Scroll(TScrollCode code, int place) {
    // The bar acts only when the grid can take the focus, as a press on it would.
    if (!FocusFromPress()) return;
    station::TTable* table = OpenTable();
    if (!table) return;
    switch (code) {
        case TScrollCode::LineUp:
            // The arrows target the rows just outside the window, so MoveToRow can allow for an
            // untouched insert.
            MoveToRow(-1);
            break;
        case TScrollCode::LineDown:
            MoveToRow(link_.RecordCount());
            break;
        case TScrollCode::PageUp:
            table->MoveBy(-VisibleRowCount());
            break;
        case TScrollCode::PageDown:
            table->MoveBy(VisibleRowCount());
            break;
        case TScrollCode::ThumbPosition:
            // A dragged thumb acts only at its ends and next to them: 0 goes first, 1 pages up, 3
            // pages down, 4 goes last, and 2 does nothing.
            if (place <= 0) table->First();
            if (place == 1) table->MoveBy(-VisibleRowCount());
            if (place == kScrollPlaces - 1) table->MoveBy(VisibleRowCount());
            if (place >= kScrollPlaces) table->Last();
            break;
        case TScrollCode::Top:
            table->First();
            break;
        case TScrollCode::Bottom:
            table->Last();
            break;
    }
}

}  // namespace ui::data

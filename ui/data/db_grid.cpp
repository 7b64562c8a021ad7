#include "ui/data/db_grid.h"

#include <algorithm>
#include <utility>

#include "platform/event.h"
#include "resources/grid_indicators.h"
#include "station/data_link.h"
#include "station/data_source.h"
#include "station/field.h"
#include "station/table.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/message_box.h"
#include "ui/popup_menu.h"
#include "ui/timer.h"

namespace ui::data {

namespace {

constexpr int kLine = 1;             // width of the grid lines
constexpr int kIndicatorWidth = 11;  // the indicator column
constexpr int kTextInset = 2;        // text from a cell's top-left corner
constexpr int kResizeZone = 2;       // how near a title border a press starts a resize
constexpr int kBorder = 2;           // the sunken edge of bsSingle
constexpr int kScrollPlaces = 4;     // the vertical bar's places: 0 BOF, 2 between, 4 EOF
constexpr int kBarSize = GridScrollBar::kSize;
// A held arrow or page area acts again after this long, then at this interval (the navigator's
// timing).
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 100;

using station::TDataSetState;

}  // namespace

class TDBGrid::GridLink : public station::TDataLink {
  public:
    explicit GridLink(TDBGrid& grid) : grid_(grid) {}
    void DataEvent(station::TDataEvent event, const station::DataEventInfo&) override {
        grid_.DataEvent(event);
    }

  private:
    TDBGrid& grid_;
};

TDBGrid::TDBGrid(TComponent* AOwner)
    : TWinControl(AOwner), link_(std::make_unique<GridLink>(*this)) {
    SetTabStop(true);
    SetParentColor(false);
    SetColor(gfx::clWindow);
    SetBounds(0, 0, 320, 120);
}

TDBGrid::~TDBGrid() = default;

// --- settings ---------------------------------------------------------------------------------

station::TDataSource* TDBGrid::DataSource() const {
    return link_->DataSource();
}

void TDBGrid::SetDataSource(station::TDataSource* source) {
    link_->SetDataSource(source);
    LayoutChanged();
}

station::TTable* TDBGrid::OpenTable() const {
    return link_->Active() ? link_->DataSet() : nullptr;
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

// --- columns ----------------------------------------------------------------------------------

int TDBGrid::ColumnCount() const {
    const station::TTable* table = OpenTable();
    if (!table) return 0;
    return static_cast<int>(std::count_if(table->Fields().begin(), table->Fields().end(),
                                          [](const station::TField* f) { return f->Visible; }));
}

station::TField* TDBGrid::ColumnField(int column) const {
    const station::TTable* table = OpenTable();
    if (!table || column < 0) return nullptr;
    for (station::TField* field : table->Fields())
        if (field->Visible && column-- == 0) return field;
    return nullptr;
}

int TDBGrid::DefaultColumnWidth(const station::TField& field) const {
    const int by_size = gfx::font_metrics(Font()).zero_width * field.DisplayWidth() + 4;
    const int by_title = gfx::text_width(title_font_, field.DisplayLabel()) + 4;
    return std::max(by_size, by_title);
}

int TDBGrid::ColumnWidth(int column) const {
    const station::TField* field = ColumnField(column);
    if (!field) return 0;
    if (auto it = user_widths_.find(field->FieldName()); it != user_widths_.end())
        return it->second;
    return DefaultColumnWidth(*field);
}

void TDBGrid::SetColumnWidth(int column, int width) {
    const station::TField* field = ColumnField(column);
    if (!field || width <= 0) return;
    user_widths_[field->FieldName()] = width;
    LayoutChanged();
}

void TDBGrid::MoveColumn(int from, int to) {
    const int n = ColumnCount();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n) return;
    station::TField* moved = ColumnField(from);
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
    column = std::clamp(column, 0, std::max(ColumnCount() - 1, 0));
    if (column != selected_) {
        selected_ = column;
        Invalidate();
    }
    MakeSelectedVisible();
}

void TDBGrid::SetLeftColumn(int column) {
    column = std::clamp(column, 0, MaxLeftColumn());
    hbar_.SetPosition(column);
    if (column == left_column_) return;
    left_column_ = column;
    Invalidate();
}

int TDBGrid::ColumnsWidth(int from) const {
    int width = 0;
    for (int c = std::max(from, 0), n = ColumnCount(); c < n; ++c) width += ColumnWidth(c) + kLine;
    return width;
}

int TDBGrid::MaxLeftColumn() const {
    const int n = ColumnCount();
    const int room = CellArea().width - kIndicatorWidth - kLine;
    for (int c = 0; c < n; ++c)
        if (ColumnsWidth(c) <= room) return c;
    return std::max(n - 1, 0);
}

void TDBGrid::MakeSelectedVisible() {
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

// --- rows and geometry ------------------------------------------------------------------------

int TDBGrid::TitleRowHeight() const {
    return gfx::text_height(title_font_) + 4;
}

int TDBGrid::DataRowHeight() const {
    return gfx::text_height(Font()) + 3 + kLine;
}

int TDBGrid::VisibleRowCount() const {
    const int room = CellArea().height - (TitleRowHeight() + kLine);
    return std::max(room / (DataRowHeight() + kLine), 1);
}

int TDBGrid::RowCount() const {
    return std::max(link_->RecordCount(), 1);
}

gfx::Rect TDBGrid::Inner() const {
    return border_style_ == bsSingle ? ClientRect().inflated(-kBorder) : ClientRect();
}

bool TDBGrid::HorizontalScrollBarVisible() const {
    return kIndicatorWidth + kLine + ColumnsWidth(0) > Inner().width - kBarSize;
}

gfx::Rect TDBGrid::CellArea() const {
    const gfx::Rect inner = Inner();
    const int bottom_bar = HorizontalScrollBarVisible() ? kBarSize : 0;
    return {inner.left, inner.top, std::max(inner.width - kBarSize, 0),
            std::max(inner.height - bottom_bar, 0)};
}

gfx::Rect TDBGrid::TitleCellRect(int column) const {
    if (column < left_column_ || column >= ColumnCount()) return {};
    const gfx::Rect cells = CellArea();
    int x = cells.left + kIndicatorWidth + kLine;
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

int TDBGrid::ResizeColumnAt(int x) const {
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
        if (x >= r.left && x < r.right() + kLine) return c;
    }
    return -1;
}

// --- following the table ----------------------------------------------------------------------

void TDBGrid::UpdateScrollBars() {
    const gfx::Rect inner = Inner();
    const bool horizontal = HorizontalScrollBarVisible();
    vbar_.SetArea({inner.right() - kBarSize, inner.top, kBarSize,
                   inner.height - (horizontal ? kBarSize : 0)});
    vbar_.SetMax(kScrollPlaces);
    if (!vbar_.Dragging()) vbar_.SetPosition(VerticalScrollPlace());
    hbar_.SetArea(horizontal ? gfx::Rect{inner.left, inner.bottom() - kBarSize,
                                         inner.width - kBarSize, kBarSize}
                             : gfx::Rect{});
    hbar_.SetMax(MaxLeftColumn());
    hbar_.SetPosition(left_column_);
}

void TDBGrid::LayoutChanged() {
    if (!link_) return;  // still being built
    left_column_ = std::clamp(left_column_, 0, MaxLeftColumn());
    selected_ = std::clamp(selected_, 0, std::max(ColumnCount() - 1, 0));
    UpdateScrollBars();
    link_->SetBufferCount(VisibleRowCount());
    Invalidate();
}

void TDBGrid::DataEvent(station::TDataEvent event) {
    switch (event) {
        case station::TDataEvent::StateChange:
            // Opening and closing bring and take the fields.
            LayoutChanged();
            break;
        case station::TDataEvent::CheckBrowseMode:
        case station::TDataEvent::UpdateRecord:
            break;  // the grid holds no input of its own
        default:
            UpdateScrollBars();
            Invalidate();
            break;
    }
}

// --- moving the cursor ------------------------------------------------------------------------

void TDBGrid::MoveBy(int distance) {
    if (station::TTable* table = OpenTable()) table->MoveBy(distance);
}

void TDBGrid::MoveToRow(int row) {
    int distance = row - link_->ActiveRecord();
    // The move first drops an untouched new record, and the rows below it close up: a row shown
    // below it is one step nearer once it is gone.
    if (distance > 0 && InsertingUntouched()) --distance;
    MoveBy(distance);
}

bool TDBGrid::InsertingUntouched() const {
    const station::TTable* table = OpenTable();
    return table && table->State() == TDataSetState::dsInsert && !table->Modified();
}

void TDBGrid::KeyUp() {
    station::TTable* table = OpenTable();
    if (!table) return;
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

void TDBGrid::ConfirmDelete() {
    station::TTable* table = OpenTable();
    TApplication* app = Application();
    if (!table || !app || table->IsEmpty() || !table->CanModify()) return;
    MessageBoxOptions box;
    box.caption = "Confirm";
    box.text = "Delete record?";
    box.icon = MessageIcon::Question;
    box.buttons = MessageButtons::OkCancel;
    box.default_button = 0;
    if (MessageBox(*app, box) == mrOk) table->Delete();
}

bool TDBGrid::AcquireFocus() {
    if (Focused()) return true;
    TForm* form = ParentForm();
    if (!form || !CanFocus()) return false;
    return form->FocusControl(this, FocusReason::Mouse) && Focused();
}

void TDBGrid::Scroll(TScrollCode code, int place) {
    if (!AcquireFocus()) return;
    station::TTable* table = OpenTable();
    if (!table) return;
    switch (code) {
        case TScrollCode::LineUp:
            MoveToRow(-1);
            break;
        case TScrollCode::LineDown:
            MoveToRow(link_->RecordCount());
            break;
        case TScrollCode::PageUp:
            table->MoveBy(-VisibleRowCount());
            break;
        case TScrollCode::PageDown:
            table->MoveBy(VisibleRowCount());
            break;
        case TScrollCode::ThumbPosition:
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

void TDBGrid::BarPartAction(const GridScrollBar& bar, ScrollBarPart part) {
    if (!bar.Vertical()) {
        HorizontalScroll(part, 0);
        return;
    }
    switch (part) {
        case ScrollBarPart::LowArrow:
            Scroll(TScrollCode::LineUp);
            break;
        case ScrollBarPart::HighArrow:
            Scroll(TScrollCode::LineDown);
            break;
        case ScrollBarPart::LowPage:
            Scroll(TScrollCode::PageUp);
            break;
        case ScrollBarPart::HighPage:
            Scroll(TScrollCode::PageDown);
            break;
        case ScrollBarPart::Thumb:
        case ScrollBarPart::None:
            break;
    }
}

void TDBGrid::StartBarRepeat() {
    if (!bar_repeat_) {
        bar_repeat_ = new TTimer(this);
        bar_repeat_->OnTimer = [this](TObject*) { RepeatBarPart(); };
    }
    bar_repeat_->SetInterval(kFirstRepeatMs);
    bar_repeat_->SetEnabled(true);
}

void TDBGrid::StopBarRepeat() {
    held_part_ = ScrollBarPart::None;
    if (bar_repeat_) bar_repeat_->SetEnabled(false);
}

void TDBGrid::RepeatBarPart() {
    bar_repeat_->SetInterval(kRepeatMs);
    const GridScrollBar& bar = drag_ == Drag::HorizontalBar ? hbar_ : vbar_;
    // The parts move as the thumb does: the part under the pointer is looked up anew each time.
    if (held_part_ == ScrollBarPart::None || bar.HitTest(pointer_.x, pointer_.y) != held_part_)
        return;
    try {
        BarPartAction(bar, held_part_);
    } catch (...) {
        // The report is a modal box; a timer left running would fire again under it.
        StopBarRepeat();
        throw;
    }
}

void TDBGrid::HorizontalScroll(ScrollBarPart part, int place) {
    int shown = 0;
    for (int c = left_column_, n = ColumnCount(); c < n; ++c)
        if (TitleCellRect(c).right() <= CellArea().right()) ++shown;
    const int page = std::max(shown, 1);
    switch (part) {
        case ScrollBarPart::LowArrow:
            SetLeftColumn(left_column_ - 1);
            break;
        case ScrollBarPart::HighArrow:
            SetLeftColumn(left_column_ + 1);
            break;
        case ScrollBarPart::LowPage:
            SetLeftColumn(left_column_ - page);
            break;
        case ScrollBarPart::HighPage:
            SetLeftColumn(left_column_ + page);
            break;
        case ScrollBarPart::Thumb:
            SetLeftColumn(place);
            break;
        case ScrollBarPart::None:
            break;
    }
}

// --- keys -------------------------------------------------------------------------------------

void TDBGrid::DefaultKeyDown(std::uint16_t key, TShiftState shift) {
    if (shift.Contains(ssAlt)) return;
    const bool ctrl = shift.Contains(ssCtrl);
    const bool with_shift = shift.Contains(ssShift);
    station::TTable* table = OpenTable();
    const int columns = ColumnCount();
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
            if (ctrl && !with_shift) ConfirmDelete();
            break;
        case platform::VK_ESCAPE:
            if (table && !ctrl && !with_shift) table->Cancel();
            break;
        default:
            break;
    }
}

void TDBGrid::DoExit() {
    CancelMode();
    // A new record nobody typed into is not kept once the user goes elsewhere. If dropping it
    // fails, the error keeps the focus here.
    if (InsertingUntouched()) OpenTable()->Cancel();
    TWinControl::DoExit();
}

// --- mouse ------------------------------------------------------------------------------------

void TDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (!AcquireFocus()) return;
    if (shift.Contains(ssDouble)) return;  // the second press of a double click

    for (GridScrollBar* bar : {&vbar_, &hbar_}) {
        if (!bar->Area().contains(x, y)) continue;
        if (button != mbLeft) return;
        const ScrollBarPart part = bar->HitTest(x, y);
        drag_ = bar->Vertical() ? Drag::VerticalBar : Drag::HorizontalBar;
        bar->SetPressed(part);
        Invalidate();
        if (part == ScrollBarPart::Thumb) {
            bar->BeginDrag(x, y);
        } else if (part != ScrollBarPart::None) {
            // Arrows and page areas act at once, then again and again while held.
            held_part_ = part;
            pointer_ = {x, y};
            BarPartAction(*bar, part);
            StartBarRepeat();
        }
        return;
    }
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
    if (row < link_->RecordCount() && row != link_->ActiveRecord()) MoveToRow(row);
    if (column >= 0) SetSelectedIndex(column);
}

void TDBGrid::MouseMove(TShiftState shift, int x, int y) {
    switch (drag_) {
        case Drag::Resize:
            drag_x_ = x;
            Invalidate();
            break;
        case Drag::VerticalBar:
        case Drag::HorizontalBar: {
            GridScrollBar& bar = drag_ == Drag::VerticalBar ? vbar_ : hbar_;
            if (bar.Dragging()) {
                // The thumb follows the pointer; the table moves only when it is let go.
                bar.DragTo(x, y);
            } else if (held_part_ != ScrollBarPart::None) {
                // A held part looks pressed, and repeats, only while the pointer is over it.
                pointer_ = {x, y};
                bar.SetPressed(bar.HitTest(x, y) == held_part_ ? held_part_ : ScrollBarPart::None);
            }
            Invalidate();
            break;
        }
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

void TDBGrid::ShowScrollBarMenu(gfx::Point at) {
    TForm* form = ParentForm();
    TApplication* app = Application();
    if (!form || !app || !form->HandleAllocated()) return;
    if (!scroll_menu_) scroll_menu_ = new TPopupMenu(this);
    const int here = vbar_.PlaceAt(at.x, at.y);
    auto scroll = [this](TScrollCode code, int place = 0) {
        return [this, code, place](TObject*) { Scroll(code, place); };
    };
    scroll_menu_->Items = {
        {"Scroll Here", true, scroll(TScrollCode::ThumbPosition, here)},
        {"-"},
        {"Top", true, scroll(TScrollCode::Top)},
        {"Bottom", true, scroll(TScrollCode::Bottom)},
        {"-"},
        {"Page Up", true, scroll(TScrollCode::PageUp)},
        {"Page Down", true, scroll(TScrollCode::PageDown)},
        {"-"},
        {"Scroll Up", true, scroll(TScrollCode::LineUp)},
        {"Scroll Down", true, scroll(TScrollCode::LineDown)},
    };
    const gfx::Point origin = app->Backend().client_origin(form->Handle());
    const gfx::Point p = ClientToForm(at);
    scroll_menu_->Popup({origin.x + p.x, origin.y + p.y}, form);
}

void TDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && drag_ != Drag::None) {
        const Drag drag = std::exchange(drag_, Drag::None);
        const int column = std::exchange(drag_column_, -1);
        StopBarRepeat();
        vbar_.SetPressed(ScrollBarPart::None);
        hbar_.SetPressed(ScrollBarPart::None);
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
            case Drag::VerticalBar:
                if (vbar_.Dragging()) {
                    const int place = vbar_.EndDrag();
                    UpdateScrollBars();
                    Scroll(TScrollCode::ThumbPosition, place);
                }
                break;
            case Drag::HorizontalBar:
                if (hbar_.Dragging()) HorizontalScroll(ScrollBarPart::Thumb, hbar_.EndDrag());
                break;
            case Drag::None:
                break;
        }
    }
    TWinControl::MouseUp(button, shift, x, y);
    // The vertical bar's shortcut menu; a press whose focus was refused opens none.
    if (button == mbRight && vbar_.Area().contains(x, y) && Focused()) ShowScrollBarMenu({x, y});
}

void TDBGrid::CancelMode() {
    StopBarRepeat();
    drag_ = Drag::None;
    drag_column_ = -1;
    if (vbar_.Dragging()) vbar_.EndDrag();
    if (hbar_.Dragging()) hbar_.EndDrag();
    vbar_.SetPressed(ScrollBarPart::None);
    hbar_.SetPressed(ScrollBarPart::None);
    Invalidate();
    TWinControl::CancelMode();
}

// --- painting ---------------------------------------------------------------------------------

void TDBGrid::PaintFixedCell(gfx::Canvas& canvas, const gfx::Rect& cell) const {
    canvas.fill_rect(cell, fixed_color_);
    canvas.frame_3d(cell, gfx::clBtnHighlight, gfx::clBtnShadow);
}

void TDBGrid::PaintTitles(gfx::Canvas& canvas) const {
    const gfx::Rect corner = IndicatorCellRect(-1);
    PaintFixedCell(canvas, corner);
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
    canvas.hline(corner.left, corner.bottom(), right - corner.left, gfx::clBlack);
}

void TDBGrid::PaintRows(gfx::Canvas& canvas) const {
    const station::TTable* table = OpenTable();
    const int records = link_->RecordCount();
    const int active = link_->ActiveRecord();
    const bool focused = Focused();
    const int columns = ColumnCount();
    const gfx::Rect cells = CellArea();
    for (int row = 0, rows = RowCount(); row < rows; ++row) {
        const gfx::Rect indicator = IndicatorCellRect(row);
        if (indicator.top >= cells.bottom()) break;
        PaintFixedCell(canvas, indicator);
        if (table && row == active) {
            auto which = resources::GridIndicator::Browse;
            if (table->State() == TDataSetState::dsEdit) which = resources::GridIndicator::Edit;
            if (table->State() == TDataSetState::dsInsert) which = resources::GridIndicator::Insert;
            const gfx::Image& picture = resources::GridIndicatorImage(which);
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
            if (row < records) text = link_->RowText(row, *ColumnField(c)).value_or("");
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
    if (drag_ == Drag::Resize) canvas.invert_rect({drag_x_, cells.top, 1, cells.height});
    canvas.pop();
    vbar_.Paint(canvas);
    if (HorizontalScrollBarVisible()) {
        hbar_.Paint(canvas);
        const gfx::Rect inner = Inner();
        canvas.fill_rect({inner.right() - kBarSize, inner.bottom() - kBarSize, kBarSize, kBarSize},
                         gfx::clBtnFace);
    }
}

}  // namespace ui::data

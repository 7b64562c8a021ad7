/*
 * A scroll bar drawn and driven by the grid itself: two arrow buttons, a track split into low and
 * high page areas around a one-button-long thumb, and a shortcut menu. It holds a position from 0
 * to max and reports user actions through OnScroll as scroll codes; reporting does not move the
 * position, which the owner sets with SetPosition, as SetLeftColumn does. Arrow and page presses
 * act at once and then repeat on a timer while the pointer stays over the same part. A thumb drag
 * only redraws until release, when the nearest place is reported once. Every part's rectangle is
 * computed afresh from the length, position and drag state.
 */
#include "ui/data/db_grid_scroll_bar.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/popup_menu.h"
#include "ui/win_control.h"

namespace ui::data {

namespace {

// The arrow buttons and the thumb are each kButton long along the bar.
constexpr int kButton = GridScrollBar::kSize;

// A black triangle pointing away from the bar's middle, centred in a button.
void DrawArrow(gfx::Canvas& canvas, const gfx::Rect& button, bool vertical, bool towards_low,
               int shift) {
    // The centre sits one pixel up and left of the button's middle; shift moves the whole arrow
    // one pixel down and right while its button is pressed.
    const int cx = button.left + button.width / 2 - 1 + shift;
    const int cy = button.top + button.height / 2 - 1 + shift;
    for (int i = 0; i < 4; ++i) {
        const int reach = i;  // half-width of the row, apex first
        // Four rows widening from 1 to 7 pixels; towards_low puts the apex 2 before the centre and
        // the base 1 after it, the other direction the reverse.
        const int along = towards_low ? -2 + i : 1 - i;
        if (vertical)
            canvas.hline(cx - reach, cy + along, 2 * reach + 1, gfx::clBlack);
        else
            canvas.vline(cx + along, cy - reach, 2 * reach + 1, gfx::clBlack);
    }
}

}  // namespace

GridScrollBar::GridScrollBar(TWinControl* control, bool vertical)
    : TControl(control), vertical_(vertical) {
    SetParent(control);
}

void GridScrollBar::SetMax(int max) {
    max = std::max(max, 0);
    // An unchanged max does nothing; a smaller max pulls the position down, and the accessibility
    // layer is told only if the position actually changed.
    if (max == max_) return;
    max_ = max;
    const int position = std::min(position_, max_);
    const bool moved = position != position_;
    position_ = position;
    Invalidate();
    if (moved) platform::a11y::notify_value(*this);
}

void GridScrollBar::SetPosition(int position) {
    // Clamped into 0..max; only a real change repaints and notifies.
    position = std::clamp(position, 0, max_);
    if (position == position_) return;
    position_ = position;
    Invalidate();
    platform::a11y::notify_value(*this);
}

platform::a11y::StateSet GridScrollBar::accessible_states() const {
    platform::a11y::StateSet states = TControl::accessible_states();
    states.set(vertical_ ? platform::a11y::State::Vertical : platform::a11y::State::Horizontal);
    return states;
}

// --- where the parts stand ----------------------------------------------------------------

int GridScrollBar::TrackStart() const {
    return kButton;
}

int GridScrollBar::TrackLength() const {
    return std::max(Length() - 2 * kButton, 0);
}

int GridScrollBar::ThumbOffset() const {
    // room is how far the thumb can travel; with a 100-pixel track and a 16-pixel button room is
    // 84, so position 5 of max 10 puts the thumb 42 pixels in. While dragging, the dragged offset
    // is used instead.
    const int room = std::max(TrackLength() - kButton, 0);
    if (dragging_) return std::clamp(drag_offset_, 0, room);
    return max_ == 0 ? 0 : position_ * room / max_;
}

gfx::Rect GridScrollBar::PartRect(ScrollBarPart part) const {
    const int length = Length();
    const int thumb_from = TrackStart() + ThumbOffset();
    // A track shorter than one button has no thumb; the page areas then share the whole track.
    const int thumb_length = TrackLength() >= kButton ? kButton : 0;
    int from = 0, size = 0;
    switch (part) {
        case ScrollBarPart::LowArrow:
            // On a bar shorter than two buttons each arrow gets half the length.
            size = std::min(kButton, length / 2);
            break;
        case ScrollBarPart::HighArrow:
            size = std::min(kButton, length / 2);
            from = length - size;
            break;
        case ScrollBarPart::LowPage:
            from = TrackStart();
            size = thumb_from - from;
            break;
        case ScrollBarPart::Thumb:
            from = thumb_from;
            size = thumb_length;
            break;
        case ScrollBarPart::HighPage:
            from = thumb_from + thumb_length;
            size = TrackStart() + TrackLength() - from;
            break;
        case ScrollBarPart::None:
            return {};
    }
    // Negative sizes from a squeezed track become empty rectangles.
    size = std::max(size, 0);
    if (vertical_) return {0, from, Width(), size};
    return {from, 0, size, Height()};
}

ScrollBarPart GridScrollBar::PartAt(int x, int y) const {
    if (!ClientRect().contains(x, y)) return ScrollBarPart::None;
    for (auto part : {ScrollBarPart::LowArrow, ScrollBarPart::HighArrow, ScrollBarPart::Thumb,
                      ScrollBarPart::LowPage, ScrollBarPart::HighPage})
        if (PartRect(part).contains(x, y)) return part;
    return ScrollBarPart::None;
}

int GridScrollBar::PlaceAt(int x, int y) const {
    // Half a button is taken off so the result is the place whose thumb would be centred on the
    // pointer.
    return PlaceOf(Along(x, y) - TrackStart() - kButton / 2);
}

int GridScrollBar::PlaceOf(int thumb_offset) const {
    const int room = std::max(TrackLength() - kButton, 0);
    const int offset = std::clamp(thumb_offset, 0, room);
    if (room == 0 || max_ == 0) return 0;
    // The place whose thumb position is nearest to the offset.
    return std::clamp((offset * max_ * 2 + room) / (2 * room), 0, max_);
}

// --- the mouse ----------------------------------------------------------------------------

void GridScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TControl::MouseDown(button, shift, x, y);
    // A press for which the parent refused the focus does nothing more.
    if (!Parent() || !Parent()->FocusFromPress()) return;
    if (button != mbLeft) return;
    const ScrollBarPart part = PartAt(x, y);
    SetPressed(part);
    if (part == ScrollBarPart::Thumb) {
        drag_offset_ = ThumbOffset();
        // drag_grab_ keeps where on the thumb the pointer caught it, so the thumb does not jump
        // when the drag starts.
        drag_grab_ = Along(x, y) - TrackStart() - drag_offset_;
        dragging_ = true;
    } else if (part != ScrollBarPart::None) {
        // Acts at once, then again and again while held.
        held_ = part;
        // The pointer is kept so each repeat can check it is still over the held part.
        pointer_ = {x, y};
        Act(part);
        repeat_.Start(kFirstRepeatMs, kRepeatMs);
    }
}

void GridScrollBar::MouseMove(TShiftState shift, int x, int y) {
    if (dragging_) {
        // The thumb follows the pointer; the control moves only when it is let go.
        drag_offset_ = Along(x, y) - TrackStart() - drag_grab_;
        Invalidate();
    } else if (repeat_.Running()) {
        // A held part looks pressed, and repeats, only while the pointer is over it.
        pointer_ = {x, y};
        SetPressed(PartAt(x, y) == held_ ? held_ : ScrollBarPart::None);
    }
    TControl::MouseMove(shift, x, y);
}

void GridScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        repeat_.Stop();
        SetPressed(ScrollBarPart::None);
        if (dragging_) {
            dragging_ = false;
            Invalidate();
            // The place comes from the last dragged offset, since the drag never changed
            // position_.
            Report(TScrollCode::ThumbPosition, PlaceOf(drag_offset_));
        }
    }
    TControl::MouseUp(button, shift, x, y);
    // A press whose focus was refused opens no menu.
    if (button == mbRight && shortcut_menu_ && ClientRect().contains(x, y) && Parent() &&
        Parent()->Focused())
        ShowShortcutMenu({x, y});
}

void GridScrollBar::CancelMode() {
    // Drops any drag without reporting, so a cancelled thumb drag leaves the place as it was.
    repeat_.Stop();
    dragging_ = false;
    SetPressed(ScrollBarPart::None);
    Invalidate();
    TControl::CancelMode();
}

void GridScrollBar::SetPressed(ScrollBarPart part) {
    if (part == pressed_) return;
    pressed_ = part;
    Invalidate();
}

void GridScrollBar::Report(TScrollCode code, int place) {
    // With no handler set, actions are dropped.
    if (OnScroll) OnScroll(code, place);
}

void GridScrollBar::Act(ScrollBarPart part) {
    switch (part) {
        case ScrollBarPart::LowArrow:
            Report(TScrollCode::LineUp);
            break;
        case ScrollBarPart::HighArrow:
            Report(TScrollCode::LineDown);
            break;
        case ScrollBarPart::LowPage:
            Report(TScrollCode::PageUp);
            break;
        case ScrollBarPart::HighPage:
            Report(TScrollCode::PageDown);
            break;
        // The thumb acts only by dragging, so it reports nothing here.
        case ScrollBarPart::Thumb:
        case ScrollBarPart::None:
            break;
    }
}

void GridScrollBar::Repeat() {
    // The parts move as the thumb does: the part under the pointer is looked up anew each time.
    if (PartAt(pointer_.x, pointer_.y) == held_) Act(held_);
}

void GridScrollBar::ShowShortcutMenu(gfx::Point at) {
    TForm* form = ParentForm();
    TApplication* app = Application();
    // The menu is placed from the form's window handle, so it needs a form whose handle exists.
    if (!form || !app || !form->HandleAllocated()) return;
    // Made once and reused; its items are rebuilt on each showing so Scroll Here carries the place
    // under this press.
    if (!menu_) menu_ = new TPopupMenu(this);
    const int here = PlaceAt(at.x, at.y);
    auto scroll = [this](TScrollCode code, int place = 0) {
        return [this, code, place](TObject*) { Report(code, place); };
    };
    menu_->Items = {
        {"Scroll Here", true, scroll(TScrollCode::ThumbPosition, here)},
        kMenuSeparator,
        {vertical_ ? "Top" : "Left Edge", true, scroll(TScrollCode::Top)},
        {vertical_ ? "Bottom" : "Right Edge", true, scroll(TScrollCode::Bottom)},
        kMenuSeparator,
        {vertical_ ? "Page Up" : "Page Left", true, scroll(TScrollCode::PageUp)},
        {vertical_ ? "Page Down" : "Page Right", true, scroll(TScrollCode::PageDown)},
        kMenuSeparator,
        {vertical_ ? "Scroll Up" : "Scroll Left", true, scroll(TScrollCode::LineUp)},
        {vertical_ ? "Scroll Down" : "Scroll Right", true, scroll(TScrollCode::LineDown)},
    };
    // The form-relative point plus the form's client origin gives where the menu opens.
    const gfx::Point origin = app->Backend().client_origin(form->Handle());
    const gfx::Point p = ClientToForm(at);
    menu_->Popup({origin.x + p.x, origin.y + p.y}, form);
}

// --- painting -----------------------------------------------------------------------------

void GridScrollBar::Paint(gfx::Canvas& canvas) {
    const gfx::Rect area = ClientRect();
    if (area.empty()) return;
    // The track: light and face pixels alternating, the checks lined up with the owner's.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            canvas.set_pixel(x, y,
                             ((x + Left() + y + Top()) & 1) ? gfx::clBtnFace : gfx::clBtnHighlight);
    // Only the page area being held is darkened.
    for (auto part : {ScrollBarPart::LowPage, ScrollBarPart::HighPage})
        if (pressed_ == part) canvas.fill_rect(PartRect(part), gfx::cl3DDkShadow);

    for (auto part : {ScrollBarPart::LowArrow, ScrollBarPart::HighArrow}) {
        const gfx::Rect r = PartRect(part);
        // Arrows squeezed to nothing are skipped.
        if (r.empty()) continue;
        canvas.fill_rect(r, gfx::clBtnFace);
        const bool down = pressed_ == part;
        if (down)
            canvas.frame_rect(r, gfx::clBtnShadow);
        else
            canvas.edge(r, gfx::Edge::Raised);
        DrawArrow(canvas, r, vertical_, part == ScrollBarPart::LowArrow, down ? 1 : 0);
    }
    const gfx::Rect thumb = PartRect(ScrollBarPart::Thumb);
    // No thumb is drawn when the track is too short for one.
    if (!thumb.empty()) {
        canvas.fill_rect(thumb, gfx::clBtnFace);
        canvas.edge(thumb, gfx::Edge::Raised);
    }
}

}  // namespace ui::data

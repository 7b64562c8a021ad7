#include "ui/data/db_grid_scroll_bar.h"

#include <algorithm>

namespace ui::data {

namespace {

constexpr int kButton = GridScrollBar::kSize;

// A black triangle pointing away from the bar's middle, centred in a button.
void DrawArrow(gfx::Canvas& canvas, const gfx::Rect& button, bool vertical, bool towards_low,
               int shift) {
    const int cx = button.left + button.width / 2 - 1 + shift;
    const int cy = button.top + button.height / 2 - 1 + shift;
    for (int i = 0; i < 4; ++i) {
        const int reach = i;  // half-width of the row, apex first
        const int along = towards_low ? -2 + i : 1 - i;
        if (vertical)
            canvas.hline(cx - reach, cy + along, 2 * reach + 1, gfx::clBlack);
        else
            canvas.vline(cx + along, cy - reach, 2 * reach + 1, gfx::clBlack);
    }
}

}  // namespace

void GridScrollBar::SetPosition(int position) {
    position_ = std::clamp(position, 0, max_);
}

int GridScrollBar::TrackStart() const {
    return kButton;
}

int GridScrollBar::TrackLength() const {
    const int length = vertical_ ? area_.height : area_.width;
    return std::max(length - 2 * kButton, 0);
}

int GridScrollBar::ThumbOffset() const {
    const int room = std::max(TrackLength() - kButton, 0);
    if (dragging_) return std::clamp(drag_offset_, 0, room);
    return max_ == 0 ? 0 : position_ * room / max_;
}

gfx::Rect GridScrollBar::PartRect(ScrollBarPart part) const {
    const int length = vertical_ ? area_.height : area_.width;
    const int thumb_from = TrackStart() + ThumbOffset();
    const int thumb_length = TrackLength() >= kButton ? kButton : 0;
    int from = 0, size = 0;
    switch (part) {
        case ScrollBarPart::LowArrow:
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
    size = std::max(size, 0);
    if (vertical_) return {area_.left, area_.top + from, area_.width, size};
    return {area_.left + from, area_.top, size, area_.height};
}

ScrollBarPart GridScrollBar::HitTest(int x, int y) const {
    if (!area_.contains(x, y)) return ScrollBarPart::None;
    for (auto part : {ScrollBarPart::LowArrow, ScrollBarPart::HighArrow, ScrollBarPart::Thumb,
                      ScrollBarPart::LowPage, ScrollBarPart::HighPage})
        if (PartRect(part).contains(x, y)) return part;
    return ScrollBarPart::None;
}

void GridScrollBar::BeginDrag(int x, int y) {
    drag_offset_ = ThumbOffset();
    drag_grab_ = Along(x, y) - (vertical_ ? area_.top : area_.left) - TrackStart() - drag_offset_;
    dragging_ = true;
}

void GridScrollBar::DragTo(int x, int y) {
    if (!dragging_) return;
    drag_offset_ = Along(x, y) - (vertical_ ? area_.top : area_.left) - TrackStart() - drag_grab_;
}

int GridScrollBar::EndDrag() {
    dragging_ = false;
    return PlaceOf(drag_offset_);
}

int GridScrollBar::PlaceAt(int x, int y) const {
    return PlaceOf(Along(x, y) - (vertical_ ? area_.top : area_.left) - TrackStart() - kButton / 2);
}

int GridScrollBar::PlaceOf(int thumb_offset) const {
    const int room = std::max(TrackLength() - kButton, 0);
    const int offset = std::clamp(thumb_offset, 0, room);
    if (room == 0 || max_ == 0) return 0;
    // The place whose thumb position is nearest to the offset.
    return std::clamp((offset * max_ * 2 + room) / (2 * room), 0, max_);
}

void GridScrollBar::Paint(gfx::Canvas& canvas) const {
    if (area_.empty()) return;
    // The track: alternating light and face pixels.
    for (int y = area_.top; y < area_.bottom(); ++y)
        for (int x = area_.left; x < area_.right(); ++x)
            canvas.set_pixel(x, y, ((x + y) & 1) ? gfx::clBtnFace : gfx::clBtnHighlight);
    for (auto part : {ScrollBarPart::LowPage, ScrollBarPart::HighPage})
        if (pressed_ == part) canvas.fill_rect(PartRect(part), gfx::cl3DDkShadow);

    for (auto part : {ScrollBarPart::LowArrow, ScrollBarPart::HighArrow}) {
        const gfx::Rect r = PartRect(part);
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
    if (!thumb.empty()) {
        canvas.fill_rect(thumb, gfx::clBtnFace);
        canvas.edge(thumb, gfx::Edge::Raised);
    }
}

}  // namespace ui::data

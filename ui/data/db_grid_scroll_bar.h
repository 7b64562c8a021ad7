#pragma once

#include "gfx/canvas.h"

namespace ui::data {

// The parts of a scroll bar, from the low end (top or left) to the high end.
enum class ScrollBarPart { None, LowArrow, LowPage, Thumb, HighPage, HighArrow };

// A classic scroll bar that a control draws inside itself: two arrow buttons, a checkered track
// and a square thumb standing at one of the places 0..Max(). It only draws and answers where
// things are; the owner decides what a press means.
class GridScrollBar {
  public:
    // Width of a vertical bar, height of a horizontal one, and the side of its buttons.
    static constexpr int kSize = 16;

    explicit GridScrollBar(bool vertical) : vertical_(vertical) {}

    bool Vertical() const { return vertical_; }
    const gfx::Rect& Area() const { return area_; }
    void SetArea(const gfx::Rect& area) { area_ = area; }
    int Max() const { return max_; }
    void SetMax(int max) { max_ = max < 0 ? 0 : max; }
    int Position() const { return position_; }
    void SetPosition(int position);

    ScrollBarPart HitTest(int x, int y) const;
    gfx::Rect PartRect(ScrollBarPart part) const;

    // The pressed part is drawn pushed in (arrows) or darkened (page areas).
    void SetPressed(ScrollBarPart part) { pressed_ = part; }
    ScrollBarPart Pressed() const { return pressed_; }

    // Dragging the thumb: it follows the pointer along the track; EndDrag gives the place
    // nearest to where it was let go.
    void BeginDrag(int x, int y);
    void DragTo(int x, int y);
    int EndDrag();
    // The place whose thumb would stand centred nearest to a point of the bar.
    int PlaceAt(int x, int y) const;
    bool Dragging() const { return dragging_; }

    void Paint(gfx::Canvas& canvas) const;

  private:
    // Along the bar: the track's start and length, and the thumb's offset from the start.
    int TrackStart() const;
    int TrackLength() const;
    int ThumbOffset() const;
    int Along(int x, int y) const { return vertical_ ? y : x; }
    // The place nearest to a thumb offset along the track.
    int PlaceOf(int thumb_offset) const;

    bool vertical_;
    gfx::Rect area_;
    int max_ = 0;
    int position_ = 0;
    ScrollBarPart pressed_ = ScrollBarPart::None;
    bool dragging_ = false;
    int drag_grab_ = 0;    // pointer's distance from the thumb's start when the drag began
    int drag_offset_ = 0;  // the thumb's offset while dragged
};

}  // namespace ui::data

#pragma once

#include <functional>

#include "ui/control.h"
#include "ui/press_repeat.h"

namespace ui {
class TPopupMenu;
class TWinControl;
}  // namespace ui

namespace ui::data {

// What a scroll bar asks of the control it scrolls. Line and page codes go towards the low
// end (Up) or the high end (Down) of the bar, whichever way it lies; ThumbPosition comes with
// the place where the thumb was let go or the shortcut menu was opened.
enum class TScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, Top, Bottom };

// The parts of a scroll bar, from the low end (top or left) to the high end.
enum class ScrollBarPart { None, LowArrow, LowPage, Thumb, HighPage, HighArrow };

// A classic scroll bar inside the control it scrolls (its parent): two arrow buttons, a
// checkered track and a square thumb standing at one of the places 0..Max(). It handles its own
// mouse and reports what the user asks for as a scroll code through OnScroll; the control moves
// and sets Position to match. A press first gives the control the focus, and does nothing when
// the control cannot have it. Arrows and page areas act at once, then again after 400 ms and
// every 100 ms while held, each time only while the pointer is over the part held. The thumb
// follows the pointer and acts where it is let go. With a shortcut menu, a right click offers
// the standard scroll commands.
class GridScrollBar : public TControl {
  public:
    // Width of a vertical bar, height of a horizontal one, and the side of its buttons.
    static constexpr int kSize = 16;
    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 100;

    GridScrollBar(TWinControl* control, bool vertical);

    bool Vertical() const { return vertical_; }
    int Max() const { return max_; }
    void SetMax(int max);
    int Position() const { return position_; }
    void SetPosition(int position);
    void SetShortcutMenu(bool on) { shortcut_menu_ = on; }

    std::function<void(TScrollCode code, int place)> OnScroll;

    // Where the parts stand, in the bar's own coordinates.
    ScrollBarPart PartAt(int x, int y) const;
    gfx::Rect PartRect(ScrollBarPart part) const;
    // The part held down (drawn pushed in or darkened), or None.
    ScrollBarPart Pressed() const { return pressed_; }
    bool Dragging() const { return dragging_; }
    // The place whose thumb would stand centred nearest to a point of the bar.
    int PlaceAt(int x, int y) const;

    // Ends a press: no more repeats, the thumb back at Position.
    void CancelMode() override;
    // A bar knows no double click: a quick second press on an arrow or a page area acts again.
    bool WantsDoubleClicks() const override { return false; }

    // --- accessibility: a scroll bar whose value is the thumb's place ---
    platform::a11y::StateSet accessible_states() const override;
    std::uint32_t accessible_parts() const override { return platform::a11y::kValue; }
    double accessible_value() const override { return position_; }
    double accessible_maximum() const override { return max_; }

  protected:
    platform::a11y::Role DefaultAccessibleRole() const override {
        return platform::a11y::Role::ScrollBar;
    }
    void Paint(gfx::Canvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    // implementation details follow
  private:
    // Along the bar: its length, the track's start and length, and the thumb's offset from
    // the start.
    int Length() const { return vertical_ ? Height() : Width(); }
    int TrackStart() const;
    int TrackLength() const;
    int ThumbOffset() const;
    int Along(int x, int y) const { return vertical_ ? y : x; }
    // The place nearest to a thumb offset along the track.
    int PlaceOf(int thumb_offset) const;
    void SetPressed(ScrollBarPart part);
    void Report(TScrollCode code, int place = 0);
    // What a press on an arrow or a page area asks for.
    void Act(ScrollBarPart part);
    // A tick of the repeat of a held arrow or page area.
    void Repeat();
    void ShowShortcutMenu(gfx::Point at);

    bool vertical_;
    bool shortcut_menu_ = false;
    int max_ = 0;
    int position_ = 0;
    ScrollBarPart pressed_ = ScrollBarPart::None;
    // While the repeat runs: the arrow or page area held, and where the pointer is.
    ScrollBarPart held_ = ScrollBarPart::None;
    gfx::Point pointer_;
    bool dragging_ = false;
    int drag_grab_ = 0;    // pointer's distance from the thumb's start when the drag began
    int drag_offset_ = 0;  // the thumb's offset while dragged
    PressRepeat repeat_{*this, [this] { Repeat(); }};
    TPopupMenu* menu_ = nullptr;  // made when first opened, owned by the bar
};

}  // namespace ui::data

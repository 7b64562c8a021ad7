#pragma once

#include <optional>

#include "gfx/canvas.h"
#include "ui/control.h"
#include "ui/press_repeat.h"

namespace ui {

// A button without a window: it never takes the focus. Flat buttons show a frame only while the
// pointer is over them; others are always raised. Pressed, it looks sunken with its picture and
// caption one pixel right and down. It clicks when the left button is released over it, and
// when its accelerator letter is pressed (with Alt, or typed where no control takes
// characters) while it is enabled and showing.
class TSpeedButton : public TControl {
  public:
    explicit TSpeedButton(TComponent* AOwner);

    bool Flat() const { return flat_; }
    void SetFlat(bool on);
    // The picture; with NumGlyphs > 1 it holds that many pictures side by side: normal,
    // disabled, pressed, down. Without a disabled picture a greyed-out form is made.
    void SetGlyph(const gfx::Image& glyph);
    const std::optional<gfx::Image>& Glyph() const { return glyph_; }
    int NumGlyphs() const { return num_glyphs_; }
    void SetNumGlyphs(int n);
    int Spacing() const { return spacing_; }
    void SetSpacing(int pixels);

    // With AutoRepeat a held button clicks again and again: first after RepeatDelay ms, then
    // every RepeatInterval ms while the pointer is over it, and once more on release over it.
    // An error from a repeated click stops the repeating before it is reported.
    bool AutoRepeat() const { return auto_repeat_; }
    void SetAutoRepeat(bool on) { auto_repeat_ = on; }
    int RepeatDelay = 400;
    int RepeatInterval = 100;
    // Whether a held button is repeating now.
    bool Repeating() const { return repeat_.Running(); }

    // Whether the left button is held down on the button with the pointer over it.
    bool IsHeldDown() const { return pressed_ && pointer_inside_; }
    // Whether the left button went down on the button and has not been released.
    bool IsPressed() const { return pressed_; }

    bool DialogChar(char32_t ch) override;

  protected:
    platform::a11y::Role DefaultAccessibleRole() const override {
        return platform::a11y::Role::PushButton;
    }
    bool AccessibleClickable() const override { return true; }
    void Paint(gfx::Canvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void CancelMode() override;
    // A quick second press is a press like the first.
    bool WantsDoubleClicks() const override { return false; }

  private:
    // The picture for the current state, and its transparent colour.
    std::optional<gfx::Image> CurrentGlyph(TColor& transparent) const;

    std::optional<gfx::Image> glyph_;
    int num_glyphs_ = 1;
    int spacing_ = 4;
    bool flat_ = false;
    bool pressed_ = false;
    bool pointer_inside_ = false;  // while pressed: the pointer is over the button
    bool mouse_in_ = false;        // the pointer is over the button (for the flat frame)
    bool auto_repeat_ = false;
    PressRepeat repeat_{*this, [this] {
                            if (IsHeldDown()) Click();
                        }};
};

}  // namespace ui

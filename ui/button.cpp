/*
 * Handles the push button's press tracking, keys and drawing. A left press sets both
 * mouse_pressed_ and pointer_inside_; moves while pressed flip pointer_inside_ each time the
 * pointer crosses the client rectangle, so the sunken look follows the pointer. A release inside
 * clicks. Space sets space_pressed_ on key down and clicks on key up. CancelMode drops every press
 * state at once.
 */
#include "ui/button.h"

#include "gfx/caption_draw.h"
#include "ui/accelerator.h"

namespace ui {

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool on) {
    default_ = on;
    Invalidate();
}

// The form's ModalResult is set before the base Click runs, so the result is already in place when
// the click's handlers see it.
void TButton::Click() {
    if (modal_result_ != mrNone)
        if (TForm* form = ParentForm()) form->SetModalResult(modal_result_);
    TWinControl::Click();
}

bool TButton::DialogChar(char32_t ch) {
    // Returns false when the caption has no matching accelerator or the button cannot take the
    // focus; the character is then not used up here.
    if (!is_accelerator(ch, Caption()) || !CanFocus()) return false;
    SetFocus();
    Click();
    return true;
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        mouse_pressed_ = pointer_inside_ = true;
        Invalidate();
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TButton::MouseMove(TShiftState shift, int x, int y) {
    if (mouse_pressed_ && ClientRect().contains(x, y) != pointer_inside_) {
        pointer_inside_ = !pointer_inside_;
        Invalidate();
    }
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Worked out before the state is cleared. The press must have started on this button and the
    // release must land inside it: pressing, dragging out and releasing gives no click.
    const bool click = button == mbLeft && mouse_pressed_ && ClientRect().contains(x, y);
    if (button == mbLeft) {
        mouse_pressed_ = pointer_inside_ = false;
        Invalidate();
    }
    if (click) Click();
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TButton::CancelMode() {
    mouse_pressed_ = pointer_inside_ = space_pressed_ = false;
    Invalidate();
}

void TButton::DefaultKeyDown(std::uint16_t key, TShiftState shift) {
    // Only a bare Space arms the button; the click itself comes on release in KeyUp.
    if (key == platform::VK_SPACE && shift.Keys().Empty()) {
        space_pressed_ = true;
        Invalidate();
    }
    // Arrows move between the buttons of a dialog.
    TForm* form = ParentForm();
    // Right and Down move forward in the form's order, Left and Up move backward.
    if (!form) return;
    if (key == platform::VK_RIGHT || key == platform::VK_DOWN) form->SelectNext(this, true);
    if (key == platform::VK_LEFT || key == platform::VK_UP) form->SelectNext(this, false);
}

void TButton::KeyUp(std::uint16_t& key, TShiftState shift) {
    TWinControl::KeyUp(key, shift);
    // Only a Space whose press was seen here clicks, so a release after the focus arrived
    // mid-press does nothing.
    if (key == platform::VK_SPACE && space_pressed_) {
        space_pressed_ = false;
        Invalidate();
        Click();
    }
}

void TButton::Paint(gfx::Canvas& canvas) {
    gfx::Rect r = ClientRect();
    canvas.fill_rect(r, Color());
    const bool pressed = (mouse_pressed_ && pointer_inside_) || space_pressed_;
    const bool focused = Focused();
    // The default button (and the focused one) wears an extra black ring.
    if (default_ || focused) {
        canvas.frame_rect(r, gfx::clWindowFrame);
        // The one-pixel ring shrinks the area, and the bevel is drawn inside it.
        r = r.inflated(-1);
    }
    if (pressed) {
        canvas.frame_rect(r, gfx::clBtnShadow);
    } else {
        const gfx::Rect inner = canvas.frame_3d(r, gfx::clBtnHighlight, gfx::cl3DDkShadow, 1);
        canvas.frame_3d(inner, gfx::cl3DLight, gfx::clBtnShadow, 1);
    }
    const ShownCaption caption = shown_caption(Caption());
    const TFont& font = Font();
    const int shift = pressed ? 1 : 0;
    // Centres the caption. For example, width 75 and text width 40 give (75-40)/2 = 17, and 18
    // while pressed, so the text shifts down and right by one pixel.
    const int x = (Width() - gfx::text_width(font, caption.text)) / 2 + shift;
    const int y = (Height() - gfx::text_height(font)) / 2 + shift;
    if (EnabledInTree())
        gfx::DrawCaptionText(canvas, x, y, caption.text, caption.underlined, font);
    else
        gfx::DrawDisabledCaptionText(canvas, x, y, caption.text, caption.underlined, font);
    // Drawn four pixels inside the full client rectangle, so it stays inside the bevel even with
    // the ring.
    if (focused) canvas.focus_rect(ClientRect().inflated(-4));
}

}  // namespace ui

/*
 * Tracks a windowless button's press and paints it. A left press sets pressed_, pointer moves
 * while pressed track whether it is inside, and the release clicks only inside on an enabled
 * button. Auto-repeat runs through repeat_, which the release and CancelMode stop. Paint draws the
 * frame for the state, then centres the picture chosen by CurrentGlyph and the caption.
 */
#include "ui/speed_button.h"

#include "gfx/caption_draw.h"
#include "gfx/glyph.h"
#include "ui/accelerator.h"
#include "ui/win_control.h"

namespace ui {

TSpeedButton::TSpeedButton(TComponent* AOwner) : TControl(AOwner) {
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetFlat(bool on) {
    flat_ = on;
    Invalidate();
}

void TSpeedButton::SetGlyph(const gfx::Image& glyph) {
    glyph_ = glyph;
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int n) {
    // Clamping keeps the count in CurrentGlyph's division between 1 and 4.
    num_glyphs_ = std::clamp(n, 1, 4);
    Invalidate();
}

void TSpeedButton::SetSpacing(int pixels) {
    spacing_ = pixels;
    Invalidate();
}

bool TSpeedButton::DialogChar(char32_t ch) {
    // The accelerator is checked first so any other letter is passed on unconsumed; a matching
    // letter on a disabled or hidden button is not consumed either.
    if (!is_accelerator(ch, Caption())) return false;
    if (!Enabled() || !Visible() || !Parent() || !Parent()->Showing()) return false;
    Click();
    return true;
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && Enabled()) {
        pressed_ = true;
        pointer_inside_ = true;
        Invalidate();
        // The first repeat comes after RepeatDelay; the repeat action itself clicks only while
        // IsHeldDown.
        if (auto_repeat_) repeat_.Start(RepeatDelay, RepeatInterval);
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
    if (pressed_) {
        const bool inside = ClientRect().contains(x, y);
        // Repaints only when the pointer crosses the edge, so the sunken look follows it.
        if (inside != pointer_inside_) {
            pointer_inside_ = inside;
            Invalidate();
        }
    }
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    bool click = false;
    if (button == mbLeft) repeat_.Stop();
    if (button == mbLeft && pressed_) {
        // Releasing outside, or on a button that became disabled, gives no click; the pressed
        // state is cleared and repainted before Click, so the handler sees the button up.
        click = ClientRect().contains(x, y) && Enabled();
        pressed_ = false;
        pointer_inside_ = false;
        Invalidate();
    }
    if (click) Click();
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TSpeedButton::MouseEnter() {
    mouse_in_ = true;
    if (flat_) Invalidate();
}

void TSpeedButton::MouseLeave() {
    mouse_in_ = false;
    if (flat_) Invalidate();
}

void TSpeedButton::CancelMode() {
    repeat_.Stop();
    pressed_ = false;
    pointer_inside_ = false;
    Invalidate();
}

std::optional<gfx::Image> TSpeedButton::CurrentGlyph(TColor& transparent) const {
    if (!glyph_ || glyph_->width <= 0) return std::nullopt;
    // Pictures are equal slices: a 64-pixel-wide strip with NumGlyphs 4 gives 16-pixel parts, and
    // part 2 copies columns 32 to 47.
    const int part_width = glyph_->width / num_glyphs_;
    auto part = [&](int index) {
        gfx::Image img(part_width, glyph_->height);
        for (int y = 0; y < glyph_->height; ++y)
            for (int x = 0; x < part_width; ++x)
                img.set(x, y, glyph_->at(index * part_width + x, y));
        return img;
    };
    int index = 0;
    // A held-down state outranks disabled; with one picture the disabled look is derived from part
    // 0 below.
    if (!Enabled() && num_glyphs_ >= 2) index = 1;
    if (IsHeldDown() && num_glyphs_ >= 3) index = 2;
    gfx::Image img = part(index);
    transparent = gfx::GlyphTransparentColor(img);
    if (!Enabled() && num_glyphs_ < 2) img = gfx::DisabledGlyph(img, transparent);
    return img;
}

void TSpeedButton::Paint(gfx::Canvas& canvas) {
    const gfx::Rect all = ClientRect();
    canvas.fill_rect(all, Color());
    const bool down = IsHeldDown();
    if (flat_) {
        if (down)
            canvas.bevel(all, gfx::BevelCut::Lowered, 1);
        else if (mouse_in_ && Enabled())
            canvas.bevel(all, gfx::BevelCut::Raised, 1);
    } else if (down) {
        // Sunken push button: dark outer ring, shadow inner ring.
        const gfx::Rect inner = canvas.frame_3d(all, gfx::cl3DDkShadow, gfx::clBtnHighlight, 1);
        canvas.frame_3d(inner, gfx::clBtnShadow, gfx::cl3DLight, 1);
    } else {
        // Raised: light outer ring, then the inner ring; frame_3d returns the rect inside the ring
        // it drew.
        const gfx::Rect inner = canvas.frame_3d(all, gfx::clBtnHighlight, gfx::cl3DDkShadow, 1);
        canvas.frame_3d(inner, gfx::cl3DLight, gfx::clBtnShadow, 1);
    }

    const int shift = down ? 1 : 0;
    TColor transparent = gfx::clBtnFace;
    const std::optional<gfx::Image> glyph = CurrentGlyph(transparent);
    const ShownCaption caption = shown_caption(Caption());
    const TFont& font = Font();
    const int text_w = caption.text.empty() ? 0 : gfx::text_width(font, caption.text);
    const int text_h = caption.text.empty() ? 0 : gfx::text_height(font);
    const int glyph_w = glyph ? glyph->width : 0;
    // The spacing applies only when both a picture and a caption are shown.
    const int gap = glyph && text_w > 0 ? spacing_ : 0;
    // Picture left of the caption, the pair centred.
    int x = (Width() - (glyph_w + gap + text_w)) / 2 + shift;
    // With Width 23, a 16-pixel picture and no caption, x is (23 - 16) / 2 = 3, or 4 while held
    // down.
    if (glyph) {
        const int gy = (Height() - glyph->height) / 2 + shift;
        canvas.draw_image(x, gy, *glyph, transparent);
        x += glyph_w + gap;
    }
    if (text_w > 0) {
        const int ty = (Height() - text_h) / 2 + shift;
        if (Enabled())
            gfx::DrawCaptionText(canvas, x, ty, caption.text, caption.underlined, font);
        else
            gfx::DrawDisabledCaptionText(canvas, x, ty, caption.text, caption.underlined, font);
    }
}

}  // namespace ui

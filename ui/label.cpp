/*
 * Lays out and draws a label's caption. LaidOut strips the "&" marker when ShowAccelChar is on and
 * breaks the text into lines, at the control's width only with WordWrap. AdjustBounds uses the
 * result to resize when AutoSize is on, and Paint uses it again to place each line by Layout and
 * Alignment and to underline the accelerator letter. Each setter that changes the text's shape
 * calls AdjustBounds. The adjusting_ flag keeps the SetBounds it calls from running it again.
 */
#include "ui/label.h"

#include <algorithm>

#include "base/utf8.h"
#include "gfx/caption_draw.h"
#include "ui/accelerator.h"
#include "ui/win_control.h"

namespace ui {

struct TLabel::Lines {
    std::vector<gfx::CaptionLine> lines;
    std::optional<std::size_t> underlined;  // in characters of the shown caption
    int line_height = 0;
};

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetAutoSize(bool on) {
    // Turning AutoSize off leaves the current bounds as they are, because AdjustBounds then
    // returns at once.
    auto_size_ = on;
    AdjustBounds();
}

void TLabel::SetTransparent(bool on) {
    transparent_ = on;
    // Transparency changes only the painting, so the bounds are not recomputed.
    Invalidate();
}

void TLabel::SetWordWrap(bool on) {
    word_wrap_ = on;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout layout) {
    layout_ = layout;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool on) {
    show_accel_char_ = on;
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    AdjustBounds();
}

void TLabel::CaptionChanged() {
    TControl::CaptionChanged();
    AdjustBounds();
}

void TLabel::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    // A wrapped caption takes as many lines as the new width needs.
    if (word_wrap_) AdjustBounds();
}

TLabel::Lines TLabel::LaidOut() const {
    Lines out;
    std::string text = Caption();
    if (show_accel_char_) {
        // The marker is removed from the shown text, and the index of the letter to underline is
        // kept.
        ShownCaption shown = shown_caption(text);
        text = std::move(shown.text);
        out.underlined = shown.underlined;
    }
    // An empty caption still takes the height of one line.
    if (text.empty()) text = " ";
    // A width of 0 is passed when WordWrap is off, so lines break only where the caption has line
    // breaks.
    out.lines = gfx::LayoutCaption(text, Font(), word_wrap_ ? Width() : 0);
    out.line_height = gfx::text_height(Font());
    return out;
}

void TLabel::AdjustBounds() {
    // With WordWrap the SetBounds below calls AdjustBounds again; the flag ends that recursion.
    if (!auto_size_ || adjusting_) return;
    adjusting_ = true;
    const Lines laid = LaidOut();
    int width = 0;
    for (const auto& line : laid.lines) width = std::max(width, gfx::text_width(Font(), line.text));
    // Three lines with a text height of 13 give a height of 39.
    const int height = laid.line_height * static_cast<int>(laid.lines.size());
    if (word_wrap_) {
        // The lines were broken at the current width, so only the height follows the caption.
        SetBounds(Left(), Top(), Width(), height);
    } else {
        // A right-aligned caption keeps its right edge; the others keep their left edge.
        const int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
        SetBounds(left, Top(), width, height);
    }
    adjusting_ = false;
}

std::uint32_t TLabel::accessible_parts() const {
    return TControl::accessible_parts() | platform::a11y::kText |
           (link_address_.empty() ? 0 : platform::a11y::kLink);
}

platform::a11y::Node* TLabel::accessible_label_for() const {
    return focus_control_;
}

std::u32string TLabel::accessible_text() const {
    return base::utf8::decode(accessible_name());
}

bool TLabel::DialogChar(char32_t ch) {
    // Returning false lets the form offer the character to the next control in design order.
    if (!show_accel_char_ || !focus_control_ || !is_accelerator(ch, Caption())) return false;
    // A target that cannot take the focus leaves the character to the other controls.
    if (!focus_control_->CanFocus()) return false;
    focus_control_->SetFocus();
    return true;
}

void TLabel::Paint(gfx::Canvas& canvas) {
    // A transparent label leaves whatever the canvas already holds below its text.
    if (!transparent_) canvas.fill_rect(ClientRect(), Color());
    const Lines laid = LaidOut();
    const TFont& font = Font();
    const int block = laid.line_height * static_cast<int>(laid.lines.size());
    int y = 0;
    // With Height 17 and a 13-pixel block, tlCenter starts the text at y = 2.
    if (layout_ == tlCenter) y = (Height() - block) / 2;
    if (layout_ == tlBottom) y = Height() - block;
    for (const auto& line : laid.lines) {
        const int w = gfx::text_width(font, line.text);
        int x = 0;
        if (alignment_ == taRightJustify) x = Width() - w;
        if (alignment_ == taCenter) x = (Width() - w) / 2;
        std::optional<std::size_t> underlined;
        const std::size_t length = base::utf8::length(line.text);
        // The underlined index counts characters of the whole shown caption. If a line starts at
        // character 5 and is 4 characters long, index 7 becomes 2 on that line, and other lines
        // underline nothing.
        if (laid.underlined && *laid.underlined >= line.first_char &&
            *laid.underlined < line.first_char + length)
            underlined = *laid.underlined - line.first_char;
        if (Enabled())
            gfx::DrawCaptionText(canvas, x, y, line.text, underlined, font);
        else
            gfx::DrawDisabledCaptionText(canvas, x, y, line.text, underlined, font);
        y += laid.line_height;
    }
}

}  // namespace ui

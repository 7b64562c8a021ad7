/*
 * Implements the panel. The setters store the bevel and border values and realign the children,
 * because AlignRect depends on them. AlignRect and Paint take the layers off in the same order
 * (outer bevel, border, inner bevel), and Paint clips the caption to what remains.
 */
#include "ui/panel.h"

#include "gfx/caption_draw.h"
#include "ui/accelerator.h"

namespace ui {

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    SetParentColor(false);
    SetColor(gfx::clBtnFace);
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TPanelBevel bevel) {
    bevel_outer_ = bevel;
    AlignControls();
}

void TPanel::SetBevelInner(TPanelBevel bevel) {
    bevel_inner_ = bevel;
    AlignControls();
}

void TPanel::SetBevelWidth(int width) {
    // A bevel width stays at least 1 and a border width at least 0, so the insets are never
    // negative.
    bevel_width_ = std::max(width, 1);
    AlignControls();
}

void TPanel::SetBorderWidth(int width) {
    border_width_ = std::max(width, 0);
    AlignControls();
}

void TPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    // Alignment only moves the caption, so a repaint is enough and the children stay where they
    // are.
    Invalidate();
}

std::string TPanel::accessible_name() const {
    // Only a status-bar panel without a caption builds its name, from the names of its visible
    // label children in child order, joined by spaces.
    if (accessible_role() != platform::a11y::Role::StatusBar || !Caption().empty())
        return TWinControl::accessible_name();
    std::string text;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (!c->Visible() || c->accessible_role() != platform::a11y::Role::Label) continue;
        if (!text.empty()) text += " ";
        text += c->accessible_name();
    }
    return text;
}

gfx::Rect TPanel::AlignRect() const {
    int inset = border_width_;
    // With a border of 2 and both bevels 1 wide, the inset is 4, so the 185x41 default leaves
    // 177x33.
    if (bevel_outer_ != bvNone) inset += bevel_width_;
    if (bevel_inner_ != bvNone) inset += bevel_width_;
    gfx::Rect r = ClientRect().inflated(-inset);
    // A panel smaller than its insets gives an empty rectangle rather than a negative size.
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
    return r;
}

void TPanel::Paint(gfx::Canvas& canvas) {
    gfx::Rect r = ClientRect();
    canvas.fill_rect(r, Color());
    auto cut = [](TPanelBevel b) {
        return b == bvRaised ? gfx::BevelCut::Raised : gfx::BevelCut::Lowered;
    };
    // canvas.bevel returns the rectangle inside the bevel it drew, so each layer narrows r.
    if (bevel_outer_ != bvNone) r = canvas.bevel(r, cut(bevel_outer_), bevel_width_);
    r = r.inflated(-border_width_);
    if (bevel_inner_ != bvNone) r = canvas.bevel(r, cut(bevel_inner_), bevel_width_);
    if (Caption().empty()) return;
    const ShownCaption shown = shown_caption(Caption());
    const TFont& font = Font();
    const int w = gfx::text_width(font, shown.text);
    const int h = gfx::text_height(font);
    int x = r.left + (r.width - w) / 2;
    if (alignment_ == taLeftJustify) x = r.left;
    if (alignment_ == taRightJustify) x = r.right() - w;
    // The caption is clipped to the area inside the bevels and drawn at positions relative to it,
    // hence x - r.left and a y measured from its top.
    gfx::Canvas::Scope inside(canvas, r);
    const int y = (r.height - h) / 2;
    if (Enabled())
        gfx::DrawCaptionText(canvas, x - r.left, y, shown.text, shown.underlined, font);
    else
        gfx::DrawDisabledCaptionText(canvas, x - r.left, y, shown.text, shown.underlined, font);
}

}  // namespace ui

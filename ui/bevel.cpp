#include "ui/bevel.h"

namespace ui {

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
    shape_ = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
    style_ = style;
    Invalidate();
}

void TBevel::Paint(gfx::Canvas& canvas) {
    // Lowered: the shadow on the top and left, the light on the bottom and right.
    const TColor first = style_ == bsLowered ? gfx::clBtnShadow : gfx::clBtnHighlight;
    const TColor second = style_ == bsLowered ? gfx::clBtnHighlight : gfx::clBtnShadow;
    const int w = Width(), h = Height();
    switch (shape_) {
        case bsBox:
            canvas.frame_3d(ClientRect(), first, second, 1);
            break;
        case bsFrame:
            // Two outlines one pixel apart give the etched groove (or ridge when raised).
            canvas.frame_rect({1, 1, w - 1, h - 1}, second);
            canvas.frame_rect({0, 0, w - 1, h - 1}, first);
            break;
        case bsTopLine:
            canvas.hline(0, 0, w, first);
            canvas.hline(0, 1, w, second);
            break;
        case bsBottomLine:
            canvas.hline(0, h - 2, w, first);
            canvas.hline(0, h - 1, w, second);
            break;
        case bsLeftLine:
            canvas.vline(0, 0, h, first);
            canvas.vline(1, 0, h, second);
            break;
        case bsRightLine:
            canvas.vline(w - 2, 0, h, first);
            canvas.vline(w - 1, 0, h, second);
            break;
        case bsSpacer:
            break;
    }
}

}  // namespace ui

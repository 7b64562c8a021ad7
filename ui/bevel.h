#pragma once

#include "ui/control.h"

namespace ui {

enum TBevelShape : std::uint8_t {
    bsBox,
    bsFrame,
    bsTopLine,
    bsBottomLine,
    bsLeftLine,
    bsRightLine,
    bsSpacer,
};
enum TBevelStyle : std::uint8_t { bsLowered, bsRaised };

// A drawn frame or line without a window. Like a label it catches the clicks that land on it.
class TBevel : public TControl {
  public:
    explicit TBevel(TComponent* AOwner);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

  protected:
    void Paint(gfx::Canvas& canvas) override;

  private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

}  // namespace ui

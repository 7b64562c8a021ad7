#pragma once

#include "ui/label.h"
#include "ui/win_control.h"

namespace ui {

enum TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised };

// A container drawn as a plate: an outer and an inner bevel (each raised, lowered or none,
// BevelWidth pixels wide) with BorderWidth pixels of its colour between them, and an optional
// centred caption. Aligned children fill what the bevels leave. It never takes the focus; a
// click on its bare surface raises OnClick.
class TPanel : public TWinControl {
  public:
    explicit TPanel(TComponent* AOwner);

    TPanelBevel BevelOuter() const { return bevel_outer_; }
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelInner() const { return bevel_inner_; }
    void SetBevelInner(TPanelBevel bevel);
    int BevelWidth() const { return bevel_width_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return border_width_; }
    void SetBorderWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

    gfx::Rect AlignRect() const override;

    // A panel that is a status line is named by the texts it shows.
    std::string accessible_name() const override;

  protected:
    bool AcceptsFocus() const override { return false; }
    void Paint(gfx::Canvas& canvas) override;

  private:
    TPanelBevel bevel_outer_ = bvRaised;
    TPanelBevel bevel_inner_ = bvNone;
    int bevel_width_ = 1;
    int border_width_ = 0;
    TAlignment alignment_ = taCenter;
};

}  // namespace ui

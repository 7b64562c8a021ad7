#pragma once

#include "ui/form.h"
#include "ui/win_control.h"

namespace ui {

// A push button with a window of its own, as dialog boxes use them: it takes the focus (a dotted
// rectangle shows it), clicks on release of the mouse over it or of Space, and may be the form's
// default button (Enter) or cancel button (Esc). A ModalResult ends a modal form when clicked.
class TButton : public TWinControl {
  public:
    explicit TButton(TComponent* AOwner);

    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    TModalResult ModalResult() const { return modal_result_; }
    void SetModalResult(TModalResult result) { modal_result_ = result; }

    void Click() override;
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
    void CancelMode() override;
    void DefaultKeyDown(std::uint16_t key, TShiftState shift) override;
    void KeyUp(std::uint16_t& key, TShiftState shift) override;
    bool WantsDoubleClicks() const override { return false; }

  private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modal_result_ = mrNone;
    bool mouse_pressed_ = false;
    bool pointer_inside_ = false;
    bool space_pressed_ = false;
};

}  // namespace ui

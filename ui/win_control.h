#pragma once

#include <cstdint>
#include <vector>

#include "ui/control.h"

namespace ui {

// How a control came by the keyboard focus; an edit selects its text only when entered by
// keyboard or by the program, not by a click.
enum class FocusReason : std::uint8_t { Keyboard, Mouse, Program };

// A control with children, a place in its parent's tab order and the keyboard focus. Children
// are painted and offered accelerators in design order: first those without a window of their
// own, then the windowed ones, which lie on top.
class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    bool IsWindowed() const override { return true; }

    // --- children, in design order ---
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(index); }

    // --- keyboard focus ---
    // Place among the parent's windowed children in tab order (0 first). Setting it moves the
    // control to that place (or to the end when the number is larger).
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tab_stop_; }
    void SetTabStop(bool on) { tab_stop_ = on; }
    // Whether the control can take the focus now: it accepts focus at all, it is showing, and
    // it and all its parents are enabled.
    bool CanFocus() const;
    bool Focused() const;
    // Gives the control the keyboard focus (its form's active control).
    void SetFocus();
    // Takes the focus as a press of the mouse on the control does; true when the control then
    // has it. False when it cannot have the focus or the control that has it would not let go.
    bool FocusFromPress();
    // Whether the control keeps Tab and Shift+Tab for itself instead of moving the focus; then
    // Ctrl+Tab and Ctrl+Shift+Tab move the focus from it.
    virtual bool WantsTab() const { return false; }
    // Whether the control takes typed characters; when it does not, they are offered to the
    // form's accelerators first.
    virtual bool AcceptsTypedChars() const { return false; }
    // Whether Enter and Esc go to the control rather than to the form's default and cancel
    // buttons.
    virtual bool WantsReturns() const { return false; }

    // The windowed descendants depth first, each container's children by tab order.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Lays out the aligned children inside AlignRect.
    void AlignControls();
    // The part of the client area aligned children fill (panels leave their bevels out).
    virtual gfx::Rect AlignRect() const { return ClientRect(); }

    void SetBounds(int left, int top, int width, int height) override;
    void PaintControl(gfx::Canvas& canvas) override;
    bool DialogChar(char32_t ch) override;
    void ScaleBy(int M, int D) override;

    // The deepest visible control at a point of the client area (this one when no child is
    // there); disabled controls let the point through unless `allow_disabled` (hints are shown
    // for disabled controls too).
    TControl* ControlAtPos(gfx::Point p, bool allow_disabled = false);

    // --- accessibility: the children, focus states ---
    platform::a11y::StateSet accessible_states() const override;
    int accessible_child_count() const override;
    platform::a11y::Node* accessible_child(int index) const override;
    void accessible_request(const platform::a11y::Request& request) override;

  protected:
    platform::a11y::Role DefaultAccessibleRole() const override {
        return platform::a11y::Role::Panel;
    }
    // Whether the control ever takes the focus (panels and forms do not).
    virtual bool AcceptsFocus() const { return true; }
    // Whether a press of the mouse on the control gives it the focus first.
    virtual bool FocusOnPress() const { return tab_stop_; }

    // Key input while focused. KeyDown raises OnKeyDown; when a key survives it (not set to 0),
    // DefaultKeyDown does the control's own work. KeyPress raises OnKeyPress; a character that
    // survives goes to DefaultKeyPress.
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    virtual void DefaultKeyDown(std::uint16_t key, TShiftState shift) {}
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);
    virtual void KeyPress(char32_t& key);
    virtual void DefaultKeyPress(char32_t key) {}
    // Focus arrived or left; the base versions raise OnEnter and OnExit. An error raised while
    // leaving keeps the focus where it was.
    virtual void DoEnter(FocusReason reason);
    virtual void DoExit();

    void FontChanged() override;
    void ParentFontChanged() override;
    void ParentColorChanged() override;

  private:
    friend class TControl;
    friend class TForm;

    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tab_list_;
    bool tab_stop_ = false;
    bool aligning_ = false;
    int pending_tab_order_ = -1;  // TabOrder set before the control had a parent
};

}  // namespace ui

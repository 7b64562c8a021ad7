#pragma once

#include <functional>
#include <optional>

#include "platform/backend.h"
#include "ui/win_control.h"

namespace ui {

enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// Results of modal forms and message boxes.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// A top-level window: its client area is the form's bounds, drawn by us into one canvas and
// shown through the application's backend. The form owns the components created with it as
// owner and routes input to its controls: keys to the focused control (Tab moves the focus,
// Alt+letters and unclaimed characters go to the accelerators), the mouse to the control under
// the pointer or holding the capture.
class TForm : public TWinControl {
  public:
    explicit TForm(TComponent* AOwner, platform::WindowKind kind = platform::WindowKind::Main);
    ~TForm() override;

    platform::WindowKind Kind() const { return kind_; }
    void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }

    // --- focus ---
    // The control that has (or, before the form is shown, will get) the keyboard focus.
    TWinControl* ActiveControl() const { return active_; }
    // Makes `control` the active control; on a shown form it takes the focus at once.
    void SetActiveControl(TWinControl* control);
    // Moves the focus. Returns false when the control cannot take it or the control that had
    // it refused to let go (its exit handler raised the error, which propagates).
    bool FocusControl(TWinControl* control, FocusReason reason);
    // The next (or previous) control in tab order after `from` that can take the focus,
    // wrapping around; nullptr when none can. `from` may be nullptr (start from the ends).
    TWinControl* FindNextControl(TWinControl* from, bool forward) const;
    void SelectNext(TWinControl* from, bool forward);
    void SelectFirst();

    // --- showing and closing ---
    // Shows the form (creating its window first); the first showing centres it on the desktop
    // and focuses the active control (or the first in tab order).
    void ShowForm();
    void HideForm();
    bool IsShown() const { return shown_; }
    // Asks OnCloseQuery, then OnClose; the main form's closing ends the application.
    void Close();
    TModalResult ModalResult() const { return modal_result_; }
    void SetModalResult(TModalResult result) { modal_result_ = result; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Runs OnCreate. An error from it is reported as a running program's error, and building
    // goes on.
    void DoCreate();

    // --- the window ---
    platform::WindowId Handle() const { return handle_; }
    bool HandleAllocated() const { return handle_ != platform::kNoWindow; }
    // Creates the (hidden) window on the application's backend.
    void CreateHandle();
    void DestroyHandle();

    // --- drawing ---
    // Draws the whole control tree into the form's canvas and shows it.
    void Repaint();
    bool NeedsRepaint() const { return dirty_; }
    void MarkDirty() { dirty_ = true; }
    // The last frame drawn.
    const gfx::Canvas& Frame() const { return canvas_; }

    // --- input ---
    void DispatchEvent(const platform::Event& event);
    // Offers an accelerator character to the form's controls in design order.
    bool OfferAccelerator(char32_t ch);

    // --- mouse ---
    TControl* Capture() const { return capture_; }
    void SetCapture(TControl* control) { capture_ = control; }
    // Ends a capture after an error: the control holding it cancels its mode.
    void CancelCapture();
    TControl* HoverControl() const { return hover_; }

    // The text height of the window font the design was made with (13 for "MS Sans Serif" -11
    // at 96 pixels per inch).
    int TextHeight() const { return design_text_height_; }
    void SetTextHeight(int height) { design_text_height_ = height; }
    // Scales the design to the window font's measured text height: the children's bounds and
    // own fonts, and the form's font, in proportion. Forms made by the application are scaled
    // once their design is built.
    void ScaleToTextHeight();

    // A control is leaving the form (destroyed or re-parented): forget every reference to it
    // or to a control inside it, without calling it.
    void ForgetControl(TControl* control);
    // A control was hidden or disabled: it (or a control inside it) loses the focus, the
    // capture (cancelling its mode) and the hover.
    void ReleaseControl(TControl* control);

    // Whether the form takes input now (not while a modal box of the application is above it).
    bool AcceptsInput() const;

    // --- accessibility ---
    // Whether the window has the keyboard, as the screen reader is told.
    bool WindowActive() const;
    platform::a11y::StateSet accessible_states() const override;
    platform::a11y::Node* accessible_parent() const override;
    std::uint32_t accessible_parts() const override;

  protected:
    bool AcceptsFocus() const override { return false; }
    platform::a11y::Role DefaultAccessibleRole() const override;
    void Paint(gfx::Canvas& canvas) override;
    void BoundsChanged() override;
    void VisibleChanged() override;
    void CaptionChanged() override;

  private:
    void HandleKey(const platform::KeyEvent& event);
    void HandleText(const platform::TextEvent& event);
    void HandleMouseButton(const platform::MouseButtonEvent& event);
    void HandleMouseMove(const platform::MouseMoveEvent& event);
    void UpdateHover(TControl* control);
    // Enter and Esc for default and cancel buttons; true when one took the key.
    bool DialogKey(std::uint16_t key);
    // Whether `control` is `container` or lies inside it.
    static bool IsInside(const TControl* control, const TControl* container);
    void DeliverChar(TWinControl* target, char32_t ch);

    platform::WindowKind kind_;
    platform::WindowId handle_ = platform::kNoWindow;
    gfx::Size handle_size_;  // the client size the window was made with
    TWinControl* active_ = nullptr;
    TControl* capture_ = nullptr;
    TControl* hover_ = nullptr;
    bool shown_ = false;
    bool shown_before_ = false;
    bool dirty_ = true;
    std::uint8_t held_buttons_ = 0;  // mouse buttons pressed on this form, one bit each
    TModalResult modal_result_ = mrNone;
    int design_text_height_ = 13;
    gfx::Canvas canvas_{1, 1};
};

}  // namespace ui

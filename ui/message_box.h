#pragma once

#include <string>
#include <vector>

#include <memory>

#include "ui/accessible.h"
#include "ui/form.h"
#include "ui/message_icons.h"

namespace ui {

class TApplication;
class TButton;

enum class MessageButtons : std::uint8_t { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

struct MessageBoxOptions {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    int default_button = 0;  // index of the button Enter takes (it has the focus)
    // Owned boxes are modal over the application's active form, which gets the focus back
    // afterwards; a box without owner (the start-up report) stands alone.
    bool owned = true;
};

// The modal message box, drawn by us in a dialog window of its own and centred on the desktop:
// icon, text, a row of buttons. Enter takes the focused (default) button, Esc and the close box
// the cancel button (Cancel, or OK when it is the only button).
class TMessageForm : public TForm {
  public:
    explicit TMessageForm(const MessageBoxOptions& options);

    const std::string& Text() const { return options_.text; }
    MessageIcon Icon() const { return options_.icon; }
    // The buttons, left to right.
    const std::vector<TButton*>& Buttons() const { return buttons_; }
    // The result of Esc and the close box; mrNone when the box has no way to cancel.
    TModalResult CancelResult() const { return cancel_result_; }

    // A screen reader finds an alert holding its text, then its buttons.
    int accessible_child_count() const override;
    platform::a11y::Node* accessible_child(int index) const override;

  protected:
    platform::a11y::Role DefaultAccessibleRole() const override {
        return platform::a11y::Role::Alert;
    }
    void Paint(gfx::Canvas& canvas) override;

  private:
    void Layout();

    MessageBoxOptions options_;
    std::vector<TButton*> buttons_;
    TModalResult cancel_result_ = mrNone;
    gfx::Rect icon_box_;
    gfx::Point text_at_;
    int max_text_width_ = 0;
    std::unique_ptr<TextAccessible> text_node_;
};

// Shows a message box and returns the button chosen (its modal result). When the backend runs
// out of input before a button is chosen, the cancel result is returned.
TModalResult MessageBox(TApplication& application, const MessageBoxOptions& options);

}  // namespace ui

#pragma once

#include <string>

#include "gfx/canvas.h"
#include "platform/accessible.h"
#include "platform/backend.h"

namespace ui {

// The small yellow window a hint shows in: a frameless popup near the pointer, never focused.
// A screen reader finds it below the application as a tool tip.
class HintWindow : public platform::a11y::Node {
  public:
    explicit HintWindow(platform::Backend& backend) : backend_(backend) {}
    ~HintWindow() override { Hide(); }
    HintWindow(const HintWindow&) = delete;
    HintWindow& operator=(const HintWindow&) = delete;

    // Shows `text` with the window's top-left corner at `at` (desktop coordinates), moved back
    // inside the desktop where it would stick out.
    void Show(const std::string& text, gfx::Point at);
    void Hide();
    bool Visible() const { return window_ != platform::kNoWindow; }
    const std::string& Text() const { return text_; }
    platform::WindowId Window() const { return window_; }

    platform::a11y::Role accessible_role() const override { return platform::a11y::Role::ToolTip; }
    std::string accessible_name() const override { return text_; }
    platform::a11y::StateSet accessible_states() const override;
    gfx::Rect accessible_bounds() const override;
    platform::a11y::Node* accessible_parent() const override;

  private:
    platform::Backend& backend_;
    platform::WindowId window_ = platform::kNoWindow;
    std::string text_;
    gfx::Rect bounds_;  // on the desktop, while shown
};

}  // namespace ui

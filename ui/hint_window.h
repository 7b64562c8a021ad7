#pragma once

#include <string>

#include "gfx/canvas.h"
#include "platform/backend.h"

namespace ui {

// The small yellow window a hint shows in: a frameless popup near the pointer, never focused.
class HintWindow {
  public:
    explicit HintWindow(platform::Backend& backend) : backend_(backend) {}
    ~HintWindow() { Hide(); }
    HintWindow(const HintWindow&) = delete;
    HintWindow& operator=(const HintWindow&) = delete;

    // Shows `text` with the window's top-left corner at `at` (desktop coordinates), moved back
    // inside the desktop where it would stick out.
    void Show(const std::string& text, gfx::Point at);
    void Hide();
    bool Visible() const { return window_ != platform::kNoWindow; }
    const std::string& Text() const { return text_; }
    platform::WindowId Window() const { return window_; }

  private:
    platform::Backend& backend_;
    platform::WindowId window_ = platform::kNoWindow;
    std::string text_;
};

}  // namespace ui

#include "ui/hint_window.h"

#include <algorithm>

#include "ui/font.h"

namespace ui {

void HintWindow::Show(const std::string& text, platform::Point at) {
    Hide();
    const Font font;  // hints use the window font in the hint colours
    Font ink = font;
    ink.color = clInfoText;
    const int width = text_width(font, text) + 6;
    const int height = text_height(font) + 4;
    const platform::ScreenRect desk = backend_.desktop_bounds();
    at.x = std::max(desk.x, std::min(at.x, desk.x + desk.width - width));
    at.y = std::max(desk.y, std::min(at.y, desk.y + desk.height - height));

    window_ = backend_.create_window({text, width, height, platform::WindowKind::Popup});
    text_ = text;
    Canvas canvas(width, height, clInfoBk);
    canvas.frame_rect({0, 0, width, height}, clWindowFrame);
    canvas.text_out(3, 2, text, ink);
    backend_.move_window(window_, at);
    backend_.show_window(window_);
    backend_.present(window_, canvas.view());
}

void HintWindow::Hide() {
    if (window_ == platform::kNoWindow) return;
    backend_.destroy_window(window_);
    window_ = platform::kNoWindow;
    text_.clear();
}

}  // namespace ui

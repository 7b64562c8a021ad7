/*
 * Shows a hint as a frameless popup on the backend and takes it down again. Show first hides any
 * hint already up, sizes the box to the text in the window font, pulls it back inside the desktop,
 * draws it into a canvas and presents it. Hide destroys the window. Both tell the application's
 * accessible root that the tool tip appeared or went away, and the accessibility answers follow
 * whether a window exists.
 */
#include "ui/hint_window.h"

#include <algorithm>

#include "gfx/font.h"
#include "ui/application.h"

namespace ui {

void HintWindow::Show(const std::string& text, gfx::Point at) {
    Hide();
    const gfx::Font font;  // hints use the window font in the hint colours
    gfx::Font ink = font;
    ink.color = gfx::clInfoText;
    // The text is drawn at (3, 2), so the extra 6 and 4 pixels leave the same margin on both
    // sides.
    const int width = gfx::text_width(font, text) + 6;
    const int height = gfx::text_height(font) + 4;
    const gfx::Rect desk = backend_.desktop_bounds();
    // std::max is applied last, so a hint wider than the desktop sticks to its left edge. With a
    // desktop of 0 to 1024 and a width of 100, an `at.x` of 1000 becomes 924.
    at.x = std::max(desk.left, std::min(at.x, desk.right() - width));
    at.y = std::max(desk.top, std::min(at.y, desk.bottom() - height));

    window_ = backend_.create_window({text, width, height, platform::WindowKind::Popup});
    text_ = text;
    gfx::Canvas canvas(width, height, gfx::clInfoBk);
    canvas.frame_rect({0, 0, width, height}, gfx::clWindowFrame);
    canvas.text_out(3, 2, text, ink);
    backend_.move_window(window_, at);
    backend_.show_window(window_);
    backend_.present(window_, canvas.view());
    bounds_ = {at.x, at.y, width, height};
    if (auto* root = accessible_parent()) platform::a11y::notify_children(*root, *this, true);
}

void HintWindow::Hide() {
    if (window_ == platform::kNoWindow) return;
    backend_.destroy_window(window_);
    window_ = platform::kNoWindow;
    if (auto* root = accessible_parent()) platform::a11y::notify_children(*root, *this, false);
    text_.clear();
}

platform::a11y::StateSet HintWindow::accessible_states() const {
    using platform::a11y::State;
    if (!Visible()) return {State::Enabled};
    return {State::Enabled, State::Visible, State::Showing};
}

gfx::Rect HintWindow::accessible_bounds() const {
    return Visible() ? bounds_ : gfx::Rect{};
}

platform::a11y::Node* HintWindow::accessible_parent() const {
    const TApplication* app = Application();
    return app ? &app->AccessibleRoot() : nullptr;
}

}  // namespace ui

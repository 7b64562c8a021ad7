#pragma once

// A backend without a window system, for tests: they queue input as a user would produce it,
// move a clock they control, and read back the frames the program presented.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

class HeadlessBackend : public Backend {
  public:
    // A desktop of the given size (one display at 0, 0).
    explicit HeadlessBackend(gfx::Size desktop = {1024, 768});

    // --- Backend ---
    WindowId create_window(const WindowOptions& options) override;
    void show_window(WindowId window) override;
    void hide_window(WindowId window) override;
    void destroy_window(WindowId window) override;
    void set_title(WindowId window, std::string_view title) override;
    void set_icon(WindowId window, const gfx::PixelView& icon) override;
    void move_window(WindowId window, gfx::Point desktop_position) override;
    gfx::Point client_origin(WindowId window) const override;
    void set_modal_for(WindowId modal, WindowId owner) override;
    void focus_window(WindowId window) override;
    void present(WindowId window, const gfx::PixelView& frame) override;
    TimePoint now() const override { return now_; }
    // Pops the next queued event; never blocks and never moves the clock. Input for a window
    // that has a visible modal box is dropped.
    std::optional<Event> wait_event(std::optional<TimePoint> deadline) override;
    bool quit_pending() const override;
    std::string clipboard_text() override { return clipboard_; }
    void set_clipboard_text(std::string_view utf8) override { clipboard_ = utf8; }
    void set_cursor(CursorShape shape) override { cursor_ = shape; }
    gfx::Rect desktop_bounds() const override { return {0, 0, desktop_.width, desktop_.height}; }

    // --- scripting input (queued in order, delivered by wait_event) ---
    void push_event(Event event) { queue_.push_back(std::move(event)); }
    void key_down(WindowId window, VirtualKey key, KeyModifiers modifiers = {},
                  bool repeat = false);
    void key_up(WindowId window, VirtualKey key, KeyModifiers modifiers = {});
    // key_down then key_up.
    void press_key(WindowId window, VirtualKey key, KeyModifiers modifiers = {});
    // One TextEvent per UTF-8 character.
    void type_text(WindowId window, std::string_view utf8);
    void mouse_move(WindowId window, int x, int y, MouseButtons held = {},
                    KeyModifiers modifiers = {});
    void mouse_down(WindowId window, int x, int y, MouseButton button = MouseButton::Left,
                    KeyModifiers modifiers = {}, int clicks = 1);
    void mouse_up(WindowId window, int x, int y, MouseButton button = MouseButton::Left,
                  KeyModifiers modifiers = {});
    // Move there, press and release the button.
    void click(WindowId window, int x, int y, MouseButton button = MouseButton::Left,
               KeyModifiers modifiers = {});
    void request_close(WindowId window) { push_event(CloseRequestEvent{window}); }
    // The window manager gives a window the keyboard focus (Alt+Tab, a click on its caption
    // bar), whether or not a modal box is open over it: the window that had the focus is told it
    // lost it, then this one that it gained it.
    void activate(WindowId window);
    void request_quit() { push_event(QuitRequestEvent{}); }
    std::size_t queued_events() const { return queue_.size(); }

    // --- the controlled clock (starts at an arbitrary fixed point) ---
    void advance_clock(std::chrono::milliseconds step) { now_ += step; }

    // --- inspecting windows ---
    bool exists(WindowId window) const { return windows_.count(window) != 0; }
    bool visible(WindowId window) const;
    std::string title(WindowId window) const;
    WindowKind kind(WindowId window) const { return this->window(window).options.kind; }
    gfx::Size client_size(WindowId window) const;
    // Outer position; the headless windows have no frame, so it is the client origin too.
    gfx::Point position(WindowId window) const { return client_origin(window); }
    // The window `window` is modal for, or kNoWindow.
    WindowId modal_owner(WindowId window) const;
    // The window with the keyboard focus, or kNoWindow.
    WindowId focused_window() const { return focused_; }
    // The last frame presented to the window, or nullptr before the first.
    const gfx::Image* last_frame(WindowId window) const;
    std::optional<gfx::Image> icon(WindowId window) const;
    CursorShape cursor() const { return cursor_; }
    std::size_t window_count() const { return windows_.size(); }

  private:
    struct Window {
        WindowOptions options;
        bool visible = false;
        bool placed = false;  // centred on its first showing
        gfx::Point position;
        WindowId modal_owner = kNoWindow;
        std::optional<gfx::Image> frame;
        std::optional<gfx::Image> icon;
    };
    Window& window(WindowId id);
    bool blocked_by_modal(WindowId id) const;
    const Window& window(WindowId id) const;

    gfx::Size desktop_;
    TimePoint now_;
    std::map<WindowId, Window> windows_;
    WindowId next_id_ = 1;
    WindowId focused_ = kNoWindow;
    std::deque<Event> queue_;
    std::string clipboard_;
    CursorShape cursor_ = CursorShape::Arrow;
};

}  // namespace platform

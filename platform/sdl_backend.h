#pragma once

// The real window system: SDL2 on X11. Only this backend touches SDL.

#include <map>
#include <memory>

#include "platform/backend.h"

namespace platform {

class SdlBackend : public Backend {
  public:
    // Initialises SDL's video and events and installs the SIGTERM handler that turns into a
    // QuitRequestEvent. Uses only the X11 and Wayland drivers (video_drivers.h); throws
    // BackendError, saying which display failed, when none of them opens a display.
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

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
    TimePoint now() const override;
    std::optional<Event> wait_event(std::optional<TimePoint> deadline) override;
    bool quit_pending() const override;
    std::string clipboard_text() override;
    void set_clipboard_text(std::string_view utf8) override;
    void set_cursor(CursorShape shape) override;
    gfx::Rect desktop_bounds() const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

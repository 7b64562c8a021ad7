#pragma once

// The window system as the component layer sees it. Controls draw themselves into their own
// pixel buffer; a backend only shows finished frames and reports input, so the headless backend
// used by tests shows exactly what a real window shows.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/exception.h"
#include "gfx/geometry.h"
#include "gfx/image.h"
#include "platform/event.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// The window system failed or refused a request (no display, window creation failed).
class BackendError : public base::Exception {
  public:
    using base::Exception::Exception;
    const char* class_name() const noexcept override { return "BackendError"; }
};

enum class WindowKind : std::uint8_t {
    Main,    // the application's window: caption bar, close and minimise boxes, fixed size
    Dialog,  // a modal box over another window: caption bar and close box, fixed size, never
             // minimised or maximised, no task-bar button of its own
    // A box with no window under it (the start-up error report): a Dialog that has a task-bar
    // button, so it can always be found.
    StandaloneDialog,
    Popup,  // a hint: no frame, never takes the focus
    Menu,   // a shortcut menu: no frame, takes the mouse but never the keyboard focus
};

// Whether windows of a kind take the keyboard focus when shown.
inline bool takes_focus(WindowKind kind) {
    return kind != WindowKind::Popup && kind != WindowKind::Menu;
}

struct WindowOptions {
    std::string title;
    int client_width = 0;
    int client_height = 0;
    WindowKind kind = WindowKind::Main;
};

enum class CursorShape : std::uint8_t {
    Arrow,
    Hourglass,
    HandPoint,
    IBeam,
    SizeWE,   // horizontal resize (column borders)
    SizeNS,   // vertical resize
    SizeAll,  // move
};

// Where a window of `window` outer size goes when it is centred on a desktop of `desktop` size:
// half the difference, truncated, and never a negative coordinate (the caption bar stays
// reachable on screens smaller than the window). Relative to the desktop's top-left corner.
gfx::Point centred_position(gfx::Size desktop, gfx::Size window);

class Backend {
  public:
    virtual ~Backend() = default;

    // Creates a hidden window with a client area of the given size that the user cannot resize
    // or maximise. Throws platform::BackendError when the window system refuses.
    virtual WindowId create_window(const WindowOptions& options) = 0;
    // Shows the window. The first showing centres it on the whole desktop (all displays);
    // later showings keep the place it had.
    virtual void show_window(WindowId window) = 0;
    virtual void hide_window(WindowId window) = 0;
    virtual void destroy_window(WindowId window) = 0;
    virtual void set_title(WindowId window, std::string_view title) = 0;
    // Sets the window's (and so the taskbar's) icon from our own pixels.
    virtual void set_icon(WindowId window, const gfx::PixelView& icon) = 0;
    // Places a window's top-left outer corner at a desktop position (hint popups).
    virtual void move_window(WindowId window, gfx::Point desktop_position) = 0;
    // Desktop position of the top-left corner of the window's client area.
    virtual gfx::Point client_origin(WindowId window) const = 0;

    // Makes `modal` modal for `owner` and gives it the keyboard focus. While `modal` is shown,
    // input and close requests for `owner` are dropped. Pass kNoWindow as owner to end it; the
    // owner then gets the focus back, as it does when the modal window is hidden or destroyed.
    virtual void set_modal_for(WindowId modal, WindowId owner) = 0;
    // Gives the window the keyboard focus (and raises it).
    virtual void focus_window(WindowId window) = 0;

    // Shows a finished frame in the window's client area. The frame should be the client size;
    // a smaller one leaves the rest as it was, a larger one is cut.
    virtual void present(WindowId window, const gfx::PixelView& frame) = 0;

    // The clock all deadlines are measured on.
    virtual TimePoint now() const = 0;
    // The next event. Blocks until one arrives or until `deadline` has passed (then nothing);
    // without a deadline it waits for an event. Timers are nothing but deadlines passed here.
    // The headless backend never blocks: with nothing queued it returns nothing at once.
    virtual std::optional<Event> wait_event(std::optional<TimePoint> deadline) = 0;
    // True while a request to end the program (SIGTERM, the end of the session) waits to be
    // handed out as a QuitRequestEvent. Safe to ask at any time, also deep inside long work,
    // which can then stop early.
    virtual bool quit_pending() const = 0;

    virtual std::string clipboard_text() = 0;
    virtual void set_clipboard_text(std::string_view utf8) = 0;

    // The pointer shape shown over the program's windows.
    virtual void set_cursor(CursorShape shape) = 0;

    // The whole desktop: the union of all displays.
    virtual gfx::Rect desktop_bounds() const = 0;
};

}  // namespace platform

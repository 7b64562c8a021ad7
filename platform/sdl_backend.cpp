#include "platform/sdl_backend.h"
#include "platform/x11_errors.h"

#include <string_view>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "platform/atk_bridge.h"
#include "platform/sdl_keymap.h"
#include "platform/video_drivers.h"
#include "platform/x11_keys.h"
#include "platform/x11_window_rules.h"

namespace platform {

namespace {

// Set by the SIGTERM/SIGHUP handler; the event wait turns it into a QuitRequestEvent.
volatile std::sig_atomic_t quit_signalled = 0;

extern "C" void on_quit_signal(int) {
    quit_signalled = 1;
}

// Longest single sleep in the event wait. A signal interrupts the X connection's poll, but SDL
// goes back to sleep until its timeout, so the wait is cut into slices short enough that a
// SIGTERM ends the program promptly and long enough to cost nothing while idle.
constexpr int kMaxWaitSliceMs = 250;

std::optional<std::string_view> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

int clicks_as_windows_reports(int sdl_clicks) {
    // Windows pairs presses: the second is a double click, the third a single one again.
    return sdl_clicks % 2 == 0 ? 2 : 1;
}

MouseButtons buttons_from_state(Uint32 state) {
    return {(state & SDL_BUTTON_LMASK) != 0, (state & SDL_BUTTON_RMASK) != 0,
            (state & SDL_BUTTON_MMASK) != 0};
}

}  // namespace

struct SdlBackend::Impl {
    struct Window {
        SDL_Window* sdl = nullptr;
        WindowKind kind = WindowKind::Main;
        bool placed = false;
        bool shown = false;
        bool wanted_shown = false;  // shown by the program (and not hidden by it since)
        // A box the window manager minimised: brought back once it is really unmapped, which
        // may come a moment after the state change.
        std::optional<TimePoint> restore_until;
        bool focus_on_show = false;
        // Until then, the first showing is corrected once the window manager's frame is known.
        std::optional<TimePoint> recentre_until;
        WindowId modal_owner = kNoWindow;
    };

    std::map<WindowId, Window> windows;
    std::deque<Event> pending;
    std::array<SDL_Cursor*, 7> cursors{};
    // Modifier state as of the event being translated. SDL's own state is that of the last
    // event pumped, which may lie after a queued text event: Alt released after Alt+Z would
    // otherwise let the "z" through.
    Uint16 modifiers = KMOD_NONE;
    struct sigaction old_term {};
    struct sigaction old_hup {};
    // While assistive technology listens: the accessibility bridge, the X connection the wait
    // polls beside GLib's sources, and whether the last key the X server reported was taken by
    // the screen reader (its SDL key and text events then never reach the program).
    std::unique_ptr<AtkBridge> bridge;
    int x11_fd = -1;
    bool key_taken = false;

    Window& get(WindowId id) {
        auto it = windows.find(id);
        if (it == windows.end()) throw BackendError("no window with id " + std::to_string(id));
        return it->second;
    }
    const Window& get(WindowId id) const {
        auto it = windows.find(id);
        if (it == windows.end()) throw BackendError("no window with id " + std::to_string(id));
        return it->second;
    }

    // A window with a modal box open takes no input, as on every desktop.
    bool blocked_by_modal(WindowId id) const {
        if (id == kNoWindow) return false;
        for (const auto& [other_id, w] : windows) {
            if (w.modal_owner == id && w.shown) return true;
        }
        return false;
    }

    void give_focus(Window& w) {
        if (!w.shown) {
            w.focus_on_show = true;
            return;
        }
        SDL_RaiseWindow(w.sdl);
        SDL_SetWindowInputFocus(w.sdl);
    }

    void translate(const SDL_Event& e);
    void recentre_framed_windows();
    void restore_minimised_boxes();
    // The window's place on the desktop: centred with its frame, or by its client area while
    // the frame is not known.
    void place_centred(Window& w) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w.sdl, &width, &height);
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(w.sdl, &top, &left, &bottom, &right);
        gfx::Rect desktop = desktop_union();
        gfx::Point at = centred_position({desktop.width, desktop.height},
                                         {width + left + right, height + top + bottom});
        SDL_SetWindowPosition(w.sdl, desktop.left + at.x + left, desktop.top + at.y + top);
    }
    static gfx::Rect desktop_union();
    void translate_window_event(const SDL_WindowEvent& e);
    bool accepts_input(Uint32 sdl_window_id) const {
        return windows.count(sdl_window_id) != 0 && !blocked_by_modal(sdl_window_id);
    }
};

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {
    // No accelerated renderer: its GL stack costs 100 MB and a third of a second for nothing,
    // since we only show ready frames.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that activates the window also acts, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Closing a window is the program's decision, not SDL's; signals are handled below.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Before SDL starts: SDL keeps the handler it finds and puts it back when it shuts down,
    // which is when errors of its second connection (wake-up messages) are delivered.
    install_x11_error_guard();
    // Only drivers that show windows (SDL_VIDEODRIVER chooses among them): without a display SDL
    // would fall back to drawing into memory, and the program would run unseen for ever.
    std::vector<std::string> available;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        available.emplace_back(SDL_GetVideoDriver(i));
    const std::optional<std::string_view> wayland = environment("WAYLAND_DISPLAY");
    const std::string drivers = desktop_video_drivers(environment("SDL_VIDEODRIVER"), available,
                                                      wayland && !wayland->empty());
    if (drivers.empty()) throw BackendError("cannot open a display: this SDL has no X11 driver");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    // Without a session bus libdbus (which SDL uses) would launch one of its own that outlives
    // the program; this address makes it, and GLib, give up instead.
    if (session_bus_address().empty()) setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw BackendError(no_display_message(environment("DISPLAY"), wayland));
    SDL_StartTextInput();
    // The window manager's changes of a window's state arrive only as system events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);

    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &impl_->old_term);
    sigaction(SIGHUP, &action, &impl_->old_hup);
    quit_signalled = 0;

    // Only when assistive technology is on: otherwise the program waits as it always has.
    if (AtkBridge::wanted())
        impl_->bridge = std::make_unique<AtkBridge>(
            [impl = impl_.get()](Event event) { impl->pending.push_back(std::move(event)); });
}

SdlBackend::~SdlBackend() {
    sigaction(SIGTERM, &impl_->old_term, nullptr);
    sigaction(SIGHUP, &impl_->old_hup, nullptr);
    impl_->bridge.reset();
    for (auto& [id, w] : impl_->windows) SDL_DestroyWindow(w.sdl);
    for (SDL_Cursor* c : impl_->cursors) {
        if (c) SDL_FreeCursor(c);
    }
    SDL_Quit();
}

WindowId SdlBackend::create_window(const WindowOptions& options) {
    if (options.client_width <= 0 || options.client_height <= 0) {
        throw BackendError("window size must be positive");
    }
    // Not resizable: SDL then gives the window manager equal minimum and maximum sizes.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    switch (options.kind) {
        case WindowKind::Main:
            break;
        case WindowKind::Dialog:
            flags |= SDL_WINDOW_SKIP_TASKBAR;
            break;
        case WindowKind::StandaloneDialog:
            break;
        case WindowKind::Popup:
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR;
            break;
        case WindowKind::Menu:
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
            break;
    }
    SDL_Window* sdl =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         options.client_width, options.client_height, flags);
    if (!sdl) throw BackendError(std::string("cannot create a window: ") + SDL_GetError());
    tell_window_manager(sdl, options.kind);
    WindowId id = SDL_GetWindowID(sdl);
    if (impl_->x11_fd < 0) impl_->x11_fd = x11_connection_of(sdl);
    Impl::Window& w = impl_->windows[id];
    w.sdl = sdl;
    w.kind = options.kind;
    return id;
}

void SdlBackend::show_window(WindowId id) {
    Impl::Window& w = impl_->get(id);
    if (!w.placed) {
        // A window manager's frame is known only after it has framed the window, so the first
        // placement centres the client area and the frame corrects it as soon as it is known.
        impl_->place_centred(w);
        w.placed = true;
        if (takes_focus(w.kind)) w.recentre_until = now() + std::chrono::seconds(2);
    }
    SDL_ShowWindow(w.sdl);
    w.shown = true;
    w.wanted_shown = true;
    if (w.focus_on_show || takes_focus(w.kind)) {
        w.focus_on_show = false;
        impl_->give_focus(w);
    }
}

void SdlBackend::hide_window(WindowId id) {
    Impl::Window& w = impl_->get(id);
    w.wanted_shown = false;
    w.restore_until.reset();
    SDL_HideWindow(w.sdl);
    w.shown = false;
    if (w.modal_owner != kNoWindow && impl_->windows.count(w.modal_owner)) {
        impl_->give_focus(impl_->get(w.modal_owner));
    }
}

void SdlBackend::destroy_window(WindowId id) {
    Impl::Window& w = impl_->get(id);
    WindowId owner = w.modal_owner;
    SDL_DestroyWindow(w.sdl);
    impl_->windows.erase(id);
    for (auto& [other_id, other] : impl_->windows) {
        if (other.modal_owner == id) other.modal_owner = kNoWindow;
    }
    // Without a window manager nobody hands the focus back after a box closes.
    if (owner != kNoWindow && impl_->windows.count(owner)) impl_->give_focus(impl_->get(owner));
    std::erase_if(impl_->pending, [id](const Event& e) { return window_of(e) == id; });
}

void SdlBackend::set_title(WindowId id, std::string_view title) {
    SDL_SetWindowTitle(impl_->get(id).sdl, std::string(title).c_str());
}

void SdlBackend::set_icon(WindowId id, const gfx::PixelView& icon) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(icon.pixels), icon.width, icon.height, 32, icon.stride * 4,
        SDL_PIXELFORMAT_RGB888);
    if (!surface) return;  // an icon is decoration; a failure must not stop the program
    SDL_SetWindowIcon(impl_->get(id).sdl, surface);
    SDL_FreeSurface(surface);
}

void SdlBackend::move_window(WindowId id, gfx::Point desktop_position) {
    Impl::Window& w = impl_->get(id);
    SDL_SetWindowPosition(w.sdl, desktop_position.x, desktop_position.y);
    w.placed = true;
    w.recentre_until.reset();
}

gfx::Point SdlBackend::client_origin(WindowId id) const {
    gfx::Point p;
    SDL_GetWindowPosition(impl_->get(id).sdl, &p.x, &p.y);
    return p;
}

void SdlBackend::set_modal_for(WindowId modal, WindowId owner) {
    Impl::Window& w = impl_->get(modal);
    WindowId previous = w.modal_owner;
    w.modal_owner = owner;
    if (owner != kNoWindow) {
        SDL_SetWindowModalFor(w.sdl, impl_->get(owner).sdl);
        impl_->give_focus(w);
    } else if (previous != kNoWindow && impl_->windows.count(previous)) {
        impl_->give_focus(impl_->get(previous));
    }
}

void SdlBackend::focus_window(WindowId id) {
    impl_->give_focus(impl_->get(id));
}

void SdlBackend::present(WindowId id, const gfx::PixelView& frame) {
    SDL_Window* sdl = impl_->get(id).sdl;
    SDL_Surface* surface = SDL_GetWindowSurface(sdl);
    if (!surface) throw BackendError(std::string("no window surface: ") + SDL_GetError());
    int width = std::min(frame.width, surface->w);
    int height = std::min(frame.height, surface->h);
    if (width > 0 && height > 0) {
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, frame.pixels, frame.stride * 4,
                          surface->format->format, surface->pixels, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    SDL_UpdateWindowSurface(sdl);
}

TimePoint SdlBackend::now() const {
    return Clock::now();
}

void SdlBackend::Impl::translate_window_event(const SDL_WindowEvent& e) {
    WindowId id = e.windowID;
    auto it = windows.find(id);
    if (it == windows.end()) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // A window with a box open closes only through the box.
            if (!blocked_by_modal(id)) pending.push_back(CloseRequestEvent{id});
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // The surface still holds the last frame: show it at once, then let the program
            // draw afresh if it wants.
            if (SDL_GetWindowSurface(it->second.sdl)) SDL_UpdateWindowSurface(it->second.sdl);
            pending.push_back(ExposeEvent{id});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Keys pressed or released elsewhere were not seen; start from SDL's state.
            modifiers = static_cast<Uint16>(SDL_GetModState());
            pending.push_back(FocusEvent{id, true});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pending.push_back(FocusEvent{id, false});
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pending.push_back(MouseLeaveEvent{id});
            break;
        case SDL_WINDOWEVENT_SHOWN:
            it->second.shown = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            it->second.shown = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // A message box is never minimised, whatever the window manager offers.
            if (it->second.wanted_shown && (it->second.kind == WindowKind::Dialog ||
                                            it->second.kind == WindowKind::StandaloneDialog))
                it->second.restore_until = Clock::now() + std::chrono::seconds(2);
            break;
        default:
            break;
    }
}

void SdlBackend::Impl::translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            pending.push_back(QuitRequestEvent{});
            break;
        case SDL_SYSWMEVENT:
            // Keys go to the screen reader before the window: the X key event comes just ahead
            // of SDL's key and text events made from it.
            if (bridge) {
                if (const auto key = raw_key_of(e)) {
                    key_taken = bridge->key_event(*key);
                    break;
                }
            }
            for (auto& [id, w] : windows)
                if (takes_focus(w.kind) && is_state_change(e, w.sdl)) drop_forbidden_states(w.sdl);
            break;
        case SDL_WINDOWEVENT:
            translate_window_event(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            modifiers = e.key.keysym.mod;
            if (key_taken || !accepts_input(e.key.windowID)) break;
            auto key =
                virtual_key_from_sdl(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
            if (!key) break;
            KeyModifiers mods = modifiers_from_sdl(e.key.keysym.mod);
            bool down = e.type == SDL_KEYDOWN;
            pending.push_back(
                KeyEvent{e.key.windowID, *key, mods, down, down && e.key.repeat != 0});
            // With no window manager to take Alt+F4, the program sees it and must close itself.
            if (down && *key == VK_F4 && mods.alt && !mods.ctrl && !mods.shift && !e.key.repeat) {
                pending.push_back(CloseRequestEvent{e.key.windowID});
            }
            break;
        }
        case SDL_TEXTINPUT: {
            if (key_taken || !accepts_input(e.text.windowID)) break;
            if (is_shortcut_text(modifiers)) break;
            std::string_view text(e.text.text);
            // One character per event.
            for (std::size_t pos = 0; pos < text.size();) {
                const std::size_t length = base::utf8::next(text, pos).length;
                pending.push_back(
                    TextEvent{e.text.windowID, std::string(text.substr(pos, length))});
                pos += length;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (!accepts_input(e.motion.windowID)) break;
            pending.push_back(MouseMoveEvent{e.motion.windowID, e.motion.x, e.motion.y,
                                             modifiers_from_sdl(modifiers),
                                             buttons_from_state(e.motion.state)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!accepts_input(e.button.windowID)) break;
            MouseButton button;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    button = MouseButton::Left;
                    break;
                case SDL_BUTTON_RIGHT:
                    button = MouseButton::Right;
                    break;
                case SDL_BUTTON_MIDDLE:
                    button = MouseButton::Middle;
                    break;
                default:
                    return;
            }
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            pending.push_back(
                MouseButtonEvent{e.button.windowID, e.button.x, e.button.y, button, down,
                                 modifiers_from_sdl(modifiers),
                                 down ? clicks_as_windows_reports(e.button.clicks) : 1});
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (!accepts_input(e.wheel.windowID)) break;
            int delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (delta != 0) {
                pending.push_back(
                    MouseWheelEvent{e.wheel.windowID, delta, modifiers_from_sdl(modifiers)});
            }
            break;
        }
        default:
            break;
    }
}

void SdlBackend::Impl::restore_minimised_boxes() {
    const TimePoint now = Clock::now();
    for (auto& [id, w] : windows) {
        if (!w.restore_until) continue;
        if (now > *w.restore_until) {
            w.restore_until.reset();  // never unmapped: nothing to bring back
        } else if (is_unmapped(w.sdl)) {
            restore_window(w.sdl);
            w.restore_until.reset();
        }
    }
}

void SdlBackend::Impl::recentre_framed_windows() {
    TimePoint now = Clock::now();
    for (auto& [id, w] : windows) {
        if (!w.recentre_until) continue;
        if (now > *w.recentre_until) {
            w.recentre_until.reset();  // no frame came: no window manager, nothing to correct
            continue;
        }
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(w.sdl, &top, &left, &bottom, &right) == 0 &&
            (top | left | bottom | right) != 0) {
            place_centred(w);
            w.recentre_until.reset();
        }
    }
}

bool SdlBackend::quit_pending() const {
    return quit_signalled != 0;
}

std::optional<Event> SdlBackend::wait_event(std::optional<TimePoint> deadline) {
    for (;;) {
        impl_->recentre_framed_windows();
        impl_->restore_minimised_boxes();
        if (quit_signalled) {
            quit_signalled = 0;
            return QuitRequestEvent{};
        }
        if (!impl_->pending.empty()) {
            Event event = std::move(impl_->pending.front());
            impl_->pending.pop_front();
            return event;
        }
        int timeout = kMaxWaitSliceMs;
        if (deadline) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now()).count();
            if (left <= 0) {
                // Deadline passed: still hand out what already waits, but do not sleep.
                if (impl_->bridge) impl_->bridge->dispatch_pending();
                if (!impl_->pending.empty()) continue;
                SDL_Event e;
                if (SDL_PollEvent(&e)) {
                    impl_->translate(e);
                    continue;
                }
                return std::nullopt;
            }
            timeout = static_cast<int>(std::min<long long>(left, kMaxWaitSliceMs));
        }
        SDL_Event e;
        if (impl_->bridge && impl_->x11_fd >= 0) {
            // One poll over the X connection and GLib's sources: a screen reader's call is
            // answered at once, and nothing wakes an idle program.
            if (SDL_PollEvent(&e)) {
                impl_->translate(e);
                continue;
            }
            impl_->bridge->wait(impl_->x11_fd, timeout);
            continue;
        }
        if (SDL_WaitEventTimeout(&e, timeout)) impl_->translate(e);
    }
}

std::string SdlBackend::clipboard_text() {
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

void SdlBackend::set_clipboard_text(std::string_view utf8) {
    SDL_SetClipboardText(std::string(utf8).c_str());
}

void SdlBackend::set_cursor(CursorShape shape) {
    static constexpr SDL_SystemCursor system_cursor[] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_HAND,
        SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZEALL};
    auto index = static_cast<std::size_t>(shape);
    if (index >= impl_->cursors.size()) return;
    SDL_Cursor*& cursor = impl_->cursors[index];
    if (!cursor) cursor = SDL_CreateSystemCursor(system_cursor[index]);
    if (cursor) SDL_SetCursor(cursor);
}

gfx::Rect SdlBackend::desktop_bounds() const {
    return Impl::desktop_union();
}

gfx::Rect SdlBackend::Impl::desktop_union() {
    int displays = SDL_GetNumVideoDisplays();
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        if (!any) {
            left = r.x, top = r.y, right = r.x + r.w, bottom = r.y + r.h;
            any = true;
        } else {
            left = std::min(left, r.x), top = std::min(top, r.y);
            right = std::max(right, r.x + r.w), bottom = std::max(bottom, r.y + r.h);
        }
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace platform

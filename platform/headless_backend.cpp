/*
 * Keeps windows in a map keyed by ids that count up from one and are never reused, tracks which
 * window has the focus, and queues events in a deque that tests fill through the scripting calls
 * and the program drains through wait_event. Operations that read or change a window go through
 * window(), which throws BackendError for an unknown id. Showing, hiding, destroying and modal
 * changes move the focus as a desktop would. The clock moves only when a test advances it.
 */
#include "platform/headless_backend.h"

#include <algorithm>
#include <stdexcept>

#include "base/utf8.h"

namespace platform {

HeadlessBackend::HeadlessBackend(gfx::Size desktop)
    // A fixed, arbitrary start: tests see the same times on every run.
    : desktop_(desktop), now_(TimePoint{} + std::chrono::hours(1)) {}

HeadlessBackend::Window& HeadlessBackend::window(WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) throw BackendError("no window with id " + std::to_string(id));
    return it->second;
}

const HeadlessBackend::Window& HeadlessBackend::window(WindowId id) const {
    auto it = windows_.find(id);
    if (it == windows_.end()) throw BackendError("no window with id " + std::to_string(id));
    return it->second;
}

WindowId HeadlessBackend::create_window(const WindowOptions& options) {
    if (options.client_width <= 0 || options.client_height <= 0) {
        throw BackendError("window size must be positive");
    }
    WindowId id = next_id_++;
    // operator[] creates the entry in its default state: hidden, not yet placed, owned by no
    // window, with no frame or icon.
    windows_[id].options = options;
    return id;
}

void HeadlessBackend::show_window(WindowId id) {
    Window& w = window(id);
    if (!w.placed) {
        // Centred by client size, since headless windows have no frame: a 300x200 window on a
        // 1024x768 desktop lands at (362, 284).
        w.position = centred_position(desktop_, {w.options.client_width, w.options.client_height});
        w.placed = true;
    }
    w.visible = true;
    // Popup and Menu windows are shown without taking the focus; no FocusEvent is queued here
    // either way, only activate queues those.
    if (takes_focus(w.options.kind)) focused_ = id;
    push_event(ExposeEvent{id});
}

void HeadlessBackend::hide_window(WindowId id) {
    Window& w = window(id);
    w.visible = false;
    // The focus goes back to the modal owner while it still exists; any other window that had it
    // leaves nobody focused.
    if (focused_ == id) focused_ = exists(w.modal_owner) ? w.modal_owner : kNoWindow;
}

void HeadlessBackend::destroy_window(WindowId id) {
    // Read before the erase, which destroys the entry.
    WindowId owner = window(id).modal_owner;
    windows_.erase(id);
    // A closed modal box hands the focus back to its owner, as on every desktop.
    if (focused_ == id) focused_ = exists(owner) ? owner : kNoWindow;
    // Boxes that were modal for the destroyed window stop naming it, so they no longer block or
    // hand the focus to it.
    for (auto& [other_id, other] : windows_) {
        if (other.modal_owner == id) other.modal_owner = kNoWindow;
    }
}

void HeadlessBackend::set_title(WindowId id, std::string_view title) {
    window(id).options.title = title;
}

void HeadlessBackend::set_icon(WindowId id, const gfx::PixelView& icon) {
    window(id).icon = gfx::Image::copy_of(icon);
}

void HeadlessBackend::move_window(WindowId id, gfx::Point desktop_position) {
    Window& w = window(id);
    w.position = desktop_position;
    w.placed = true;
}

gfx::Point HeadlessBackend::client_origin(WindowId id) const {
    return window(id).position;
}

void HeadlessBackend::set_modal_for(WindowId modal, WindowId owner) {
    Window& w = window(modal);
    WindowId previous_owner = w.modal_owner;
    w.modal_owner = owner;
    // Setting an owner focuses the box; clearing one refocuses the previous owner if it still
    // exists, and clearing when none was set leaves the focus alone.
    if (owner != kNoWindow) {
        focused_ = modal;
    } else if (previous_owner != kNoWindow && exists(previous_owner)) {
        focused_ = previous_owner;
    }
}

void HeadlessBackend::focus_window(WindowId id) {
    // Called only so an unknown id throws.
    window(id);
    focused_ = id;
}

void HeadlessBackend::activate(WindowId id) {
    window(id);
    // No lost-focus event when nothing had the focus or this window already had it; the gained
    // event is always queued.
    if (focused_ != kNoWindow && focused_ != id) push_event(FocusEvent{focused_, false});
    focused_ = id;
    push_event(FocusEvent{id, true});
}

void HeadlessBackend::present(WindowId id, const gfx::PixelView& frame) {
    window(id).frame = gfx::Image::copy_of(frame);
}

bool HeadlessBackend::blocked_by_modal(WindowId id) const {
    // Windows without an owner hold kNoWindow too; events for no window block on nothing.
    if (id == kNoWindow) return false;
    for (const auto& [other_id, other] : windows_) {
        // Only a visible box blocks: a hidden one lets its owner's input through again.
        if (other.modal_owner == id && other.visible) return true;
    }
    return false;
}

bool HeadlessBackend::quit_pending() const {
    // Turns false once wait_event has handed the queued request out.
    return std::any_of(queue_.begin(), queue_.end(), [](const Event& event) {
        return std::holds_alternative<QuitRequestEvent>(event);
    });
}

// The deadline is ignored: time passes only through advance_clock.
std::optional<Event> HeadlessBackend::wait_event(std::optional<TimePoint> /*deadline*/) {
    while (!queue_.empty()) {
        Event event = std::move(queue_.front());
        queue_.pop_front();
        // Input (and close requests) for a window with a modal box open are dropped, as the
        // real backend does.
        bool is_input = !std::holds_alternative<ExposeEvent>(event) &&
                        !std::holds_alternative<FocusEvent>(event) &&
                        !std::holds_alternative<QuitRequestEvent>(event) &&
                        !std::holds_alternative<MouseLeaveEvent>(event);
        // Blocking is judged when the event is popped, not when it was queued, and a dropped event
        // does not end the call: the next queued one is tried.
        if (is_input && blocked_by_modal(window_of(event))) continue;
        return event;
    }
    return std::nullopt;
}

void HeadlessBackend::key_down(WindowId w, VirtualKey key, KeyModifiers modifiers, bool repeat) {
    push_event(KeyEvent{w, key, modifiers, true, repeat});
}

void HeadlessBackend::key_up(WindowId w, VirtualKey key, KeyModifiers modifiers) {
    push_event(KeyEvent{w, key, modifiers, false, false});
}

void HeadlessBackend::press_key(WindowId w, VirtualKey key, KeyModifiers modifiers) {
    key_down(w, key, modifiers);
    key_up(w, key, modifiers);
}

void HeadlessBackend::type_text(WindowId w, std::string_view utf8) {
    for (std::size_t pos = 0; pos < utf8.size();) {
        // Each step takes one whole character: "aé" becomes two events, "a" of one byte and "é" of
        // two.
        const std::size_t length = base::utf8::next(utf8, pos).length;
        push_event(TextEvent{w, std::string(utf8.substr(pos, length))});
        pos += length;
    }
}

void HeadlessBackend::mouse_move(WindowId w, int x, int y, MouseButtons held,
                                 KeyModifiers modifiers) {
    push_event(MouseMoveEvent{w, x, y, modifiers, held});
}

void HeadlessBackend::mouse_down(WindowId w, int x, int y, MouseButton button,
                                 KeyModifiers modifiers, int clicks) {
    push_event(MouseButtonEvent{w, x, y, button, true, modifiers, clicks});
}

void HeadlessBackend::mouse_up(WindowId w, int x, int y, MouseButton button,
                               KeyModifiers modifiers) {
    // A release always reports one click, whatever the press reported.
    push_event(MouseButtonEvent{w, x, y, button, false, modifiers, 1});
}

void HeadlessBackend::click(WindowId w, int x, int y, MouseButton button, KeyModifiers modifiers) {
    // The move holds no buttons, so the pointer arrives before the press.
    mouse_move(w, x, y, {}, modifiers);
    mouse_down(w, x, y, button, modifiers);
    mouse_up(w, x, y, button, modifiers);
}

bool HeadlessBackend::visible(WindowId id) const {
    return window(id).visible;
}

std::string HeadlessBackend::title(WindowId id) const {
    return window(id).options.title;
}

gfx::Size HeadlessBackend::client_size(WindowId id) const {
    const Window& w = window(id);
    return {w.options.client_width, w.options.client_height};
}

WindowId HeadlessBackend::modal_owner(WindowId id) const {
    return window(id).modal_owner;
}

const gfx::Image* HeadlessBackend::last_frame(WindowId id) const {
    const Window& w = window(id);
    // Points into the window's entry: valid until the next present to it or its destruction.
    return w.frame ? &*w.frame : nullptr;
}

std::optional<gfx::Image> HeadlessBackend::icon(WindowId id) const {
    return window(id).icon;
}

}  // namespace platform

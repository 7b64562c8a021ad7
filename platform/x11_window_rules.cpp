/*
 * Talks to the X window manager about SDL's windows through Xlib. It sets frame and function hints
 * before a window is shown, recognises changes to the window's state property, and asks for
 * full-screen, maximised or minimised states to be undone. Every entry point first resolves the
 * native display and window through x11_of, and does nothing or answers false when the window is
 * null or not on the X11 driver. Each call that changes something ends with XFlush, so the request
 * leaves Xlib's buffer at once.
 */
#include "platform/x11_window_rules.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

// The Motif window manager hints, as the property holds them (format 32: longs).
constexpr long kHintFunctions = 1;
constexpr long kHintDecorations = 2;
constexpr long kFunctionMove = 4;
constexpr long kFunctionMinimize = 8;
constexpr long kFunctionClose = 32;
constexpr long kDecorBorder = 2;
constexpr long kDecorTitle = 8;
constexpr long kDecorMenu = 16;
constexpr long kDecorMinimize = 32;

// A null display marks a window that is not an X11 one; callers test only that field.
struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

// SDL_VERSION must fill info.version before SDL_GetWindowWMInfo is called, because SDL refuses a
// structure without a matching version.
X11Window x11_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}

}  // namespace

void tell_window_manager(SDL_Window* window, WindowKind kind) {
    long functions = 0, decorations = 0;
    switch (kind) {
        case WindowKind::Main:
            functions = kFunctionMove | kFunctionMinimize | kFunctionClose;
            decorations = kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize;
            break;
        case WindowKind::Dialog:
        case WindowKind::StandaloneDialog:
            functions = kFunctionMove | kFunctionClose;
            decorations = kDecorBorder | kDecorTitle | kDecorMenu;
            break;
        case WindowKind::Popup:
        case WindowKind::Menu:
            // Popups and menus get no hints and cause no round trip to the server.
            return;  // frameless already
    }
    const X11Window x = x11_of(window);
    if (!x.display) return;
    // The five longs follow the Motif layout: which fields are set, the functions, the
    // decorations, then input mode and status left at 0. Functions left out of the mask, such as
    // resize and maximise, are the ones the window manager should withhold.
    std::array<long, 5> hints = {kHintFunctions | kHintDecorations, functions, decorations, 0, 0};
    const Atom motif = XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(x.display, x.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints.data()),
                    static_cast<int>(hints.size()));
    if (kind == WindowKind::Dialog) {
        // A box over the main window is a dialog, not a second application window: window
        // managers keep it above its owner (named by the transient hint that set_modal_for
        // gives it), and many offer it no minimise or maximise button (openbox still does).
        const Atom type = XInternAtom(x.display, "_NET_WM_WINDOW_TYPE", False);
        const Atom dialog = XInternAtom(x.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        // Atom is an unsigned long, which is the form format 32 data takes, so a single atom can
        // be passed by its address.
        XChangeProperty(x.display, x.window, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialog), 1);
    }
    XFlush(x.display);
}

bool is_state_change(const SDL_Event& event, SDL_Window* window) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& e = event.syswm.msg->msg.x11.event;
    if (e.type != PropertyNotify) return false;
    const X11Window x = x11_of(window);
    // XInternAtom with False creates the atom if it does not exist yet, so the comparison always
    // has a real atom to match.
    return x.display && e.xproperty.window == x.window &&
           e.xproperty.atom == XInternAtom(x.display, "_NET_WM_STATE", False);
}

void drop_forbidden_states(SDL_Window* window) {
    const X11Window x = x11_of(window);
    if (!x.display) return;
    const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
    const std::array<Atom, 3> forbidden = {
        XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False),
        XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
        XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False),
    };
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The read covers at most 64 units from offset 0, so only the first 64 atoms of the state list
    // are examined. A failed read or missing data means there is nothing to drop.
    if (XGetWindowProperty(x.display, x.window, state, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success ||
        !data)
        return;
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    const ::Window root = DefaultRootWindow(x.display);
    // One client message is sent per forbidden atom found, so a window that is maximised both
    // vertically and horizontally gets two requests.
    for (unsigned long i = 0; i < count; ++i) {
        if (std::find(forbidden.begin(), forbidden.end(), atoms[i]) == forbidden.end()) continue;
        // The standard request to the window manager: remove (0) this state, asked by an
        // application (source 1).
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = x.window;
        request.xclient.message_type = state;
        request.xclient.format = 32;
        request.xclient.data.l[0] = 0;
        request.xclient.data.l[1] = static_cast<long>(atoms[i]);
        // data.l[2], the optional second property, stays 0 from the zero initialisation.
        request.xclient.data.l[3] = 1;
        // EWMH state requests go to the root window with these masks, because that is where the
        // window manager listens for them.
        XSendEvent(x.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
    }
    // The data is freed only after the loop, since atoms points into it.
    XFree(data);
    XFlush(x.display);
}

bool is_unmapped(SDL_Window* window) {
    const X11Window x = x11_of(window);
    XWindowAttributes attributes{};
    // XGetWindowAttributes returns zero on failure, and that case counts as not unmapped.
    return x.display && XGetWindowAttributes(x.display, x.window, &attributes) &&
           attributes.map_state == IsUnmapped;
}

void restore_window(SDL_Window* window) {
    const X11Window x = x11_of(window);
    if (!x.display) return;
    // Mapping an iconified window asks the window manager to bring it back (ICCCM).
    XMapRaised(x.display, x.window);
    XFlush(x.display);
}

}  // namespace platform

/*
 * Turns raw X11 key events, which SDL hands over as system window-manager events, into RawKey
 * values, and finds the socket descriptor of a window's X connection. Both read SDL's
 * window-manager info and return nothing (nullopt or -1) when the driver is not X11, so callers on
 * other drivers need no checks of their own.
 */
#include "platform/x11_keys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "base/utf8.h"

namespace platform {

namespace {

// The character a keysym types: Latin-1 keysyms are their code, Unicode keysyms carry theirs.
std::string text_of(KeySym keysym) {
    // Unicode keysyms are the code point plus 0x1000000, so 0x1000430 gives U+0430. A keysym
    // outside both ranges leaves c at 0 and yields an empty text.
    char32_t c = 0;
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        c = static_cast<char32_t>(keysym);
    else if (keysym >= 0x1000100 && keysym <= 0x110ffff)
        c = static_cast<char32_t>(keysym - 0x1000000);
    if (c == 0) return {};
    return base::utf8::encode(std::u32string(1, c));
}

}  // namespace

std::optional<RawKey> raw_key_of(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    XEvent e = event.syswm.msg->msg.x11.event;
    if (e.type != KeyPress && e.type != KeyRelease) return std::nullopt;
    KeySym keysym = NoSymbol;
    char buffer[16];
    // The typed bytes that XLookupString writes into buffer are not used; the text is taken from
    // the keysym it reports instead.
    XLookupString(&e.xkey, buffer, sizeof buffer, &keysym, nullptr);
    RawKey key;
    key.press = e.type == KeyPress;
    key.state = e.xkey.state;
    key.keysym = static_cast<unsigned>(keysym);
    key.keycode = e.xkey.keycode;
    key.time = static_cast<std::uint32_t>(e.xkey.time);
    key.text = text_of(keysym);
    return key;
}

int x11_connection_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace platform

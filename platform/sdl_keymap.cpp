/*
 * Translates an SDL key event into a Windows-style virtual-key code and modifier flags, using
 * nothing but its arguments. virtual_key_from_sdl tries the keypad by scancode, then letters and
 * digits by symbol, then the special-key and punctuation tables by symbol, and last the letter and
 * digit positions by scancode; the first match wins. modifiers_from_sdl and is_shortcut_text read
 * the same SDL modifier mask, treating left Alt as Alt and right Alt or the mode switch as AltGr.
 */
#include "platform/sdl_keymap.h"

namespace platform {

namespace {

constexpr VirtualKey VK_CLEAR = 12;
constexpr VirtualKey VK_SNAPSHOT = 44;
constexpr VirtualKey VK_LWIN = 91;
constexpr VirtualKey VK_RWIN = 92;

std::optional<VirtualKey> keypad_key(SDL_Scancode scancode, bool num_lock) {
    // KP_1 to KP_9 are contiguous in SDL, so digit runs 1 to 9. With NumLock, KP_7 gives
    // VK_NUMPAD0 + 7; without it, navigation[6], which is VK_HOME. KP_5 without NumLock yields
    // VK_CLEAR.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        int digit = scancode - SDL_SCANCODE_KP_1 + 1;
        if (num_lock) return static_cast<VirtualKey>(VK_NUMPAD0 + digit);
        // The navigation meaning of each key, as printed on it.
        static constexpr VirtualKey navigation[] = {VK_END,   VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR,
                                                    VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
        return navigation[digit - 1];
    }
    switch (scancode) {
        case SDL_SCANCODE_KP_0:
            return num_lock ? VK_NUMPAD0 : VK_INSERT;
        case SDL_SCANCODE_KP_PERIOD:
            return num_lock ? VK_DECIMAL : VK_DELETE;
        case SDL_SCANCODE_KP_ENTER:
            return VK_RETURN;
        case SDL_SCANCODE_KP_DIVIDE:
            return VK_DIVIDE;
        case SDL_SCANCODE_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDL_SCANCODE_KP_MINUS:
            return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PLUS:
            return VK_ADD;
        default:
            return std::nullopt;
    }
}

// Matched by symbol, so the code follows the character the layout puts on the key, not the key's
// place; shifted characters such as ':' are not listed.
std::optional<VirtualKey> punctuation_key(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_SEMICOLON:
            return VK_OEM_1;
        case SDLK_EQUALS:
            return VK_OEM_PLUS;
        case SDLK_COMMA:
            return VK_OEM_COMMA;
        case SDLK_MINUS:
            return VK_OEM_MINUS;
        case SDLK_PERIOD:
            return VK_OEM_PERIOD;
        case SDLK_SLASH:
            return VK_OEM_2;
        case SDLK_BACKQUOTE:
            return VK_OEM_3;
        case SDLK_LEFTBRACKET:
            return VK_OEM_4;
        case SDLK_BACKSLASH:
            return VK_OEM_5;
        case SDLK_RIGHTBRACKET:
            return VK_OEM_6;
        case SDLK_QUOTE:
            return VK_OEM_7;
        default:
            return std::nullopt;
    }
}

std::optional<VirtualKey> special_key(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_RETURN:
        case SDLK_RETURN2:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
        // The layout's mode switch gives the same key as Alt, while modifiers_from_sdl counts it
        // as AltGr rather than Alt.
        case SDLK_MODE:
            return VK_MENU;
        case SDLK_PAUSE:
            return VK_PAUSE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_NUMLOCKCLEAR:
            return VK_NUMLOCK;
        case SDLK_SCROLLLOCK:
            return VK_SCROLL;
        case SDLK_PRINTSCREEN:
            return VK_SNAPSHOT;
        case SDLK_APPLICATION:
            return VK_APPS;
        case SDLK_LGUI:
            return VK_LWIN;
        case SDLK_RGUI:
            return VK_RWIN;
        default:
            break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<VirtualKey>(VK_F1 + (sym - SDLK_F1));
    // SDL's F13 to F24 codes do not follow F12, so this range is offset from F13 and placed right
    // after VK_F12: F13 gives VK_F12 + 1, F24 gives VK_F12 + 12.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) {
        return static_cast<VirtualKey>(VK_F12 + 1 + (sym - SDLK_F13));
    }
    return std::nullopt;
}

}  // namespace

std::optional<VirtualKey> virtual_key_from_sdl(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
    // Keypad first: its keys are told apart by position, whatever symbol the layout gives.
    if (auto key = keypad_key(scancode, (mod & KMOD_NUM) != 0)) return key;
    // On AZERTY the key at the Q position reports 'a' and so gives 'A': the layout's letter wins
    // over the position.
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<VirtualKey>('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<VirtualKey>('0' + (sym - SDLK_0));
    if (auto key = special_key(sym)) return key;
    if (auto key = punctuation_key(sym)) return key;
    // A layout whose letter keys carry no Latin symbol: take the key's place instead.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<VirtualKey>('A' + (scancode - SDL_SCANCODE_A));
    }
    // Digit scancodes run 1 to 9 with 0 after them, hence the separate 0 check. On AZERTY the
    // top-row keys report symbols such as '&', which no table above knows, so the key at the 1
    // position still gives '1'.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<VirtualKey>('1' + (scancode - SDL_SCANCODE_1));
    }
    if (scancode == SDL_SCANCODE_0) return static_cast<VirtualKey>('0');
    return std::nullopt;
}

KeyModifiers modifiers_from_sdl(Uint16 mod) {
    KeyModifiers m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    // Right Alt is left out here so that AltGr typing is not mistaken for Alt.
    m.alt = (mod & KMOD_LALT) != 0;
    m.alt_gr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    return m;
}

bool is_shortcut_text(Uint16 mod) {
    // Either Ctrl or left Alt drops the text; right Alt and the mode switch are not in the mask,
    // so AltGr characters pass.
    return (mod & (KMOD_CTRL | KMOD_LALT)) != 0;
}

}  // namespace platform

/*
 * Checks how SDL key events map to Windows virtual-key codes and modifier sets.
 * virtual_key_from_sdl turns a keycode, scancode and modifier state into an optional virtual key,
 * while modifiers_from_sdl and is_shortcut_text read the modifier state alone. The tables fix
 * three rules: the keypad follows Num Lock, right Alt counts as AltGr, and text typed with Ctrl or
 * left Alt is dropped.
 */
#include <gtest/gtest.h>

#include "platform/sdl_keymap.h"

namespace platform {
namespace {

// Both the keycode and the scancode are passed because rows depend on each: keypad rows differ
// only by KMOD_NUM, and the last row's keycode has no Latin letter, so the letter must come from
// the key's position.
TEST(SdlKeyMapping, GivesWindowsVirtualKeys) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;
        // Letters and digits are expected as their upper-case ASCII codes, such as 'A' and '0',
        // whatever the Shift state.
        VirtualKey expected;
    };
    const Case cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, VK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, VK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, VK_RETURN},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, VK_TAB},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, VK_ESCAPE},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, VK_BACK},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, VK_DELETE},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, VK_INSERT},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, VK_LEFT},
        {SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, VK_UP},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, VK_RIGHT},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, VK_DOWN},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, VK_PRIOR},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, VK_NEXT},
        {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, VK_HOME},
        {SDLK_END, SDL_SCANCODE_END, KMOD_NONE, VK_END},
        {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, VK_F1},
        {SDLK_F2, SDL_SCANCODE_F2, KMOD_NONE, VK_F2},
        {SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, VK_F4},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, VK_F12},
        {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_LALT, 'Z'},
        {SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL, 'M'},  // Ctrl+M is M, not Enter
        {SDLK_0, SDL_SCANCODE_0, KMOD_NONE, '0'},
        {SDLK_9, SDL_SCANCODE_9, KMOD_LSHIFT, '9'},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, VK_SHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, VK_SHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, VK_CONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, VK_MENU},
        {SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, VK_MENU},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, static_cast<VirtualKey>(VK_NUMPAD0 + 8)},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, VK_UP},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, VK_NEXT},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, VK_INSERT},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, VK_DELETE},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, VK_DECIMAL},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_NONE, VK_OEM_MINUS},
        // A layout without Latin letters: the key's position decides.
        {0x0444, SDL_SCANCODE_A, KMOD_NONE, 'A'},
    };
    for (const Case& c : cases) {
        auto key = virtual_key_from_sdl(c.sym, c.scancode, c.mod);
        // ASSERT rather than EXPECT, since the next line dereferences the optional; SDL_GetKeyName
        // names the failing key in the message.
        ASSERT_TRUE(key.has_value()) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(*key, c.expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
}

// A media key or an unknown key yields no virtual key at all rather than some default code.
TEST(SdlKeyMapping, KeysWithoutACodeAreDropped) {
    EXPECT_FALSE(virtual_key_from_sdl(SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, KMOD_NONE));
    EXPECT_FALSE(virtual_key_from_sdl(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KMOD_NONE));
}

TEST(SdlKeyMapping, RightAltIsAltGrNeverAlt) {
    struct Case {
        Uint16 mod;
        KeyModifiers expected;
        // True where text typed with this modifier state counts as a shortcut and is not to be
        // typed.
        bool text_dropped;
    };
    // Caps Lock adds nothing to the set, and any row holding Ctrl or left Alt drops text even when
    // right Alt is held as well.
    const Case cases[] = {
        {KMOD_NONE, {}, false},
        {KMOD_LSHIFT, {.shift = true}, false},
        {KMOD_RSHIFT | KMOD_CAPS, {.shift = true}, false},
        {KMOD_LCTRL, {.ctrl = true}, true},
        {KMOD_RCTRL, {.ctrl = true}, true},
        {KMOD_LALT, {.alt = true}, true},
        {KMOD_RALT, {.alt_gr = true}, false},  // AltGr types Polish letters
        {KMOD_MODE, {.alt_gr = true}, false},  // AltGr as the layout's mode switch
        {KMOD_RALT | KMOD_LSHIFT, {.shift = true, .alt_gr = true}, false},  // capital Ą
        {KMOD_LALT | KMOD_RALT, {.alt = true, .alt_gr = true}, true},
        {KMOD_LCTRL | KMOD_LSHIFT, {.shift = true, .ctrl = true}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modifiers_from_sdl(c.mod), c.expected) << "mod " << c.mod;
        EXPECT_EQ(is_shortcut_text(c.mod), c.text_dropped) << "mod " << c.mod;
    }
}

}  // namespace
}  // namespace platform

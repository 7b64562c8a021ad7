#pragma once

// Translation of SDL's key symbols and modifier state into Windows virtual-key codes and our
// modifiers. Pure functions, so the table is tested without a display.

#include <SDL.h>

#include <optional>

#include "platform/event.h"

namespace platform {

// The virtual key of a key press, or nothing for keys the program has no code for. Letters and
// digits follow the keyboard layout (the symbol), falling back to the key's position for layouts
// whose letters are not Latin. Keypad keys follow NumLock as on Windows: digits with it, the
// navigation keys without it; keypad Enter is VK_RETURN like the main Enter.
std::optional<VirtualKey> virtual_key_from_sdl(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);

// Shift, Ctrl, left Alt, and AltGr (the right Alt, or the layout's mode switch) apart from Alt.
KeyModifiers modifiers_from_sdl(Uint16 mod);

// Whether typed text must be dropped: Ctrl or left Alt held means a shortcut, not a character
// (SDL still reports "z" for Alt+Z). AltGr text, Polish letters among it, passes.
bool is_shortcut_text(Uint16 mod);

}  // namespace platform

#pragma once

// Keys and the connection as the X server has them, for the screen reader's key listeners and
// for a wait over the X connection together with other sources.

#include <optional>

#include "platform/atk_bridge.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

// The key of a system event of the X11 driver (a key press or release), or nothing.
std::optional<RawKey> raw_key_of(const SDL_Event& event);

// The descriptor of the X connection a window lives on, or -1 (another video driver).
int x11_connection_of(SDL_Window* window);

}  // namespace platform

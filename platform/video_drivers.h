#pragma once

// Which of SDL's video drivers the program may use. SDL falls back to drivers that draw into
// memory (offscreen, dummy) when no window system answers, and the program would then run where
// nobody can see it; only drivers that show windows on a desktop are ever tried.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The list for SDL's video driver hint, comma-separated: the desktop drivers named in `wanted`
// (SDL_VIDEODRIVER, any case), in its order; without any, X11, then Wayland when
// `wayland_session` (WAYLAND_DISPLAY is set: without it a Wayland client only complains about
// the missing session before it gives up). Only drivers in `available` (those this SDL was built
// with) are named. Empty when none is left.
std::string desktop_video_drivers(std::optional<std::string_view> wanted,
                                  const std::vector<std::string>& available, bool wayland_session);

// What to tell the user when no driver opened a display, given DISPLAY and WAYLAND_DISPLAY
// (nullopt when unset).
std::string no_display_message(std::optional<std::string_view> x11_display,
                               std::optional<std::string_view> wayland_display);

}  // namespace platform

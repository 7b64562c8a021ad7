#pragma once

#include <string_view>

#include "gfx/canvas.h"

namespace resources {

// The pictures of the navigator's buttons, one per button kind in the navigator's order: first,
// prior, next, last, insert, delete, edit, post, cancel, refresh (0 to 9).
inline constexpr int kNavigatorPictureCount = 10;

// Each picture is a 12 x 12 grid: '#' is ink, '.' is the button face. The greyed form needs
// the last row and column free for its light offset.
inline constexpr int kNavigatorPictureSize = 12;
std::string_view NavigatorPictureArt(int kind, int row);

// The picture of a kind as a button takes it: the normal form (black on the button face) and
// the greyed-out form that a disabled button shows, side by side, 24 x 12 pixels.
gfx::Image NavigatorPicture(int kind);

}  // namespace resources

#pragma once

#include <cstdint>

#include "gfx/canvas.h"

namespace ui {

enum class MessageIcon : std::uint8_t { None, Error, Warning, Question, Information };

// Side of the square the icons of message boxes take.
inline constexpr int kMessageIconSize = 32;

// Draws a message box icon with its top-left corner at (x, y), drawn by us in the classic
// shapes: a red disc with a white cross (error), a yellow triangle with "!" (warning), a white
// bubble with a blue "?" (question) or "i" (information).
void DrawMessageIcon(gfx::Canvas& canvas, int x, int y, MessageIcon icon);

}  // namespace ui

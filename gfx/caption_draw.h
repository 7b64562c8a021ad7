#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/canvas.h"
#include "gfx/font.h"

namespace gfx {

// Drawing of captions shared by labels and buttons: the accelerator letter underlined, and the
// embossed look of disabled text (a light copy one pixel down and right under a shadow copy).

// Draws `caption` with the top-left of its cell at (x, y) in font.color; the character at
// `underlined` (index in characters), if any, gets an underline.
void DrawCaptionText(Canvas& canvas, int x, int y, std::string_view text,
                     std::optional<std::size_t> underlined, const Font& font);
// The same, embossed as disabled controls show their text.
void DrawDisabledCaptionText(Canvas& canvas, int x, int y, std::string_view text,
                             std::optional<std::size_t> underlined, const Font& font);

// One line of a laid-out caption: its text and the index of its first character in the whole
// caption (so the underlined letter can be found in it).
struct CaptionLine {
    std::string text;
    std::size_t first_char = 0;
};

// Breaks a caption into lines: at line breaks always, and with `wrap_width` > 0 also between
// words so each line fits the width where it can (a word longer than the width stands alone).
std::vector<CaptionLine> LayoutCaption(std::string_view text, const Font& font, int wrap_width);

}  // namespace gfx

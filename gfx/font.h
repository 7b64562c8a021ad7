#pragma once

// Fonts as the window's design names them, resolved through our own fixed table of free
// substitutes (never the desktop's font matching, which maps every unknown face to one default),
// so text measures and looks the same on every machine.
//
//   "MS Sans Serif" -> the bitmap font ms_sans_serif.ttf of the Wine fonts package; the strike
//                      whose ascent equals the character height is chosen; bold is drawn twice,
//                      one pixel apart, and each character is one pixel wider.
//   "Arial Black"   -> DejaVu Sans Bold, with the vertical metrics of the original face and a
//                      slight horizontal stretch so captions keep the design's widths.
// Any other face name falls back to "MS Sans Serif".

#include <cstdint>
#include <string>
#include <string_view>

#include "base/exception.h"
#include "gfx/colors.h"

namespace gfx {

inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t EASTEUROPE_CHARSET = 238;

struct FontStyles {
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const FontStyles&, const FontStyles&) = default;
};

// A font as a control's settings give it.
struct Font {
    std::string name = "MS Sans Serif";
    // Pixels. Negative: the character height without internal leading (-11 is 8 points at 96
    // pixels per inch). Positive: the whole cell height, internal leading included.
    int height = -11;
    FontStyles style;
    std::uint8_t charset = DEFAULT_CHARSET;  // all our faces are Unicode; kept for the design
    Color color = clWindowText;

    friend bool operator==(const Font&, const Font&) = default;
};

// The metrics of a resolved font, in pixels.
struct FontMetrics {
    int ascent = 0;              // cell top to baseline
    int descent = 0;             // baseline to cell bottom
    int internal_leading = 0;    // cell height minus character height (room for accents)
    int height = 0;              // cell height: ascent + descent
    int average_char_width = 0;  // mean advance of a-z and A-Z, rounded
    int zero_width = 0;          // advance of the digit "0", which sizes grid columns
    int overhang = 0;          // extra pixels a synthetic bold or italic adds to the end of a text
    int underline_offset = 0;  // underline row below the cell top
    int underline_thickness = 1;
};

// A font's file could not be loaded (its package is missing or the file is damaged). The message
// names the file.
class FontLoadError : public base::Exception {
  public:
    using base::Exception::Exception;
    const char* class_name() const noexcept override { return "FontLoadError"; }
};

// Metrics of `font`. Throws FontLoadError.
FontMetrics font_metrics(const Font& font);

// Width of a UTF-8 text in `font`, as a text extent: the advances of its characters plus the
// overhang of a synthetic style. Ill-formed UTF-8 counts as U+FFFD (see base/utf8.h). Throws
// FontLoadError.
int text_width(const Font& font, std::string_view utf8);

// Height of a text in `font`: the cell height whatever the characters (so text_height(f, "Wg")
// is the line height controls size themselves by). Throws FontLoadError.
int text_height(const Font& font, std::string_view utf8 = "Wg");

// The font file our table resolves a face to (for error messages and tests).
std::string font_file_for(const Font& font);

// Scales a position or size of the 96-pixels-per-inch design in proportion to the measured text
// height of the window's font (the design's is 13), rounding to the nearest pixel.
int scale_to_text_height(int design_value, int measured_text_height, int design_text_height = 13);

}  // namespace gfx

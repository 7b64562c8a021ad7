/*
 * Public font queries: each one resolves the Font to a cached face and reads its metrics or lays
 * out the text. There is also a rounding helper that scales design values by text height.
 */
#include "gfx/font.h"

#include <cmath>

#include "gfx/font_face.h"

namespace gfx {

FontMetrics font_metrics(const Font& font) {
    return resolve_font(font).metrics();
}

int text_width(const Font& font, std::string_view utf8) {
    return resolve_font(font).layout(utf8, nullptr);
}

// The text is ignored, because every line takes the full cell height.
int text_height(const Font& font, std::string_view /*utf8*/) {
    return resolve_font(font).metrics().height;
}

std::string font_file_for(const Font& font) {
    return substitute_for(font.name).file;
}

int scale_to_text_height(int design_value, int measured_text_height, int design_text_height) {
    // A design height of zero or less returns the value unchanged and so avoids dividing by zero.
    if (design_text_height <= 0 || measured_text_height == design_text_height) return design_value;
    // Rounded to nearest, halves away from zero, so negative offsets scale like positive ones.
    long long product = static_cast<long long>(design_value) * measured_text_height;
    long long half = design_text_height / 2;
    // Example: design value 8, measured 16, design 13 gives (128 + 6) / 13 = 10. A design value of
    // -8 gives -10.
    return static_cast<int>(product >= 0 ? (product + half) / design_text_height
                                         : (product - half) / design_text_height);
}

}  // namespace gfx

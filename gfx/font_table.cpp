#include "gfx/font_table.h"

#include <filesystem>

#include "base/ascii.h"

namespace gfx {

namespace {

// The first of the candidate paths that exists; the first one otherwise, so the error names it.
std::string locate(std::initializer_list<const char*> candidates) {
    for (const char* path : candidates) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) return path;
    }
    return *candidates.begin();
}

FontSubstitute sans_serif() {
    FontSubstitute s;
    s.kind = FontSubstitute::Kind::BitmapStrikes;
    // Wine's bitmap font has the original's strikes and widths, Polish letters included. It is
    // not in fontconfig's directories, and fontconfig rejects bitmap fonts anyway: open by path.
    s.file = locate(
        {"/usr/share/wine/fonts/ms_sans_serif.ttf", "/usr/lib/wine/fonts/ms_sans_serif.ttf"});
    s.package = "fonts-wine";
    return s;
}

FontSubstitute black() {
    FontSubstitute s;
    s.kind = FontSubstitute::Kind::Scalable;
    // No metric clone of the heavy face exists in Debian; DejaVu Sans Bold is the closest in
    // shape. Its own line spacing differs, so the replaced face's Windows ascent and descent
    // (2254 and 634 per 2048 units) give the line heights, and a 9 % stretch its widths.
    s.file = locate({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    s.package = "fonts-dejavu-core";
    s.units_per_em = 2048;
    s.ascent_units = 2254;
    s.descent_units = 634;
    s.x_stretch = 1.09;
    s.bold_is_native = true;
    return s;
}

}  // namespace

const FontSubstitute& substitute_for(std::string_view face_name) {
    static const FontSubstitute window_font = sans_serif();
    static const FontSubstitute heavy_font = black();
    if (base::ascii::iequals(face_name, "Arial Black")) return heavy_font;
    return window_font;
}

}  // namespace gfx

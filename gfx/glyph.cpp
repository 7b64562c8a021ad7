/*
 * Derives the greyed form of a button picture and the colour it treats as transparent; is_ink
 * decides which pixels count as dark.
 */
#include "gfx/glyph.h"

namespace gfx {

namespace {

// Pixels darker than this count as the ink of a picture.
bool is_ink(Color c) {
    // The weights sum to 100, so white gives 255 and black 0; mid-grey 0x808080 gives exactly 128
    // and is not ink.
    const int luma = (red_of(c) * 30 + green_of(c) * 59 + blue_of(c) * 11) / 100;
    return luma < 128;
}

}  // namespace

Color GlyphTransparentColor(const Image& glyph) {
    // An empty picture has no bottom-left pixel, so the button face colour is used instead.
    if (glyph.width <= 0 || glyph.height <= 0) return clBtnFace;
    return glyph.at(0, glyph.height - 1);
}

Image DisabledGlyph(const Image& glyph, Color transparent) {
    Image out(glyph.width, glyph.height, transparent);
    auto ink = [&](int x, int y) {
        const Color c = glyph.at(x, y);
        return c != transparent && is_ink(c);
    };
    // Highlights go first so the shadow pass overwrites any highlight that lands on another ink
    // pixel; offsets past the right or bottom edge are dropped.
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (ink(x, y) && x + 1 < glyph.width && y + 1 < glyph.height)
                out.set(x + 1, y + 1, clBtnHighlight);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (ink(x, y)) out.set(x, y, clBtnShadow);
    return out;
}

}  // namespace gfx

#pragma once

#include "gfx/canvas.h"

namespace gfx {

// The greyed-out form of a button picture, as disabled buttons show it: every dark pixel of the
// picture becomes a shadow pixel with a light pixel one step down and right; everything else
// is `transparent`. Pixels equal to `transparent` in the picture are background.
Image DisabledGlyph(const Image& glyph, Color transparent);

// The colour a picture marks as transparent: its bottom-left pixel.
Color GlyphTransparentColor(const Image& glyph);

}  // namespace gfx

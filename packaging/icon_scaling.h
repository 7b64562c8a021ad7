#pragma once

#include "gfx/canvas.h"

namespace packaging {

// The picture resampled to width x height: each new pixel is the average of the old pixels it
// covers, weighted by the area covered. Whole-number enlargements so keep the character art's
// hard edges, and a reduction blends rather than drops thin lines.
gfx::Image Scaled(const gfx::Image& picture, int width, int height);

}  // namespace packaging

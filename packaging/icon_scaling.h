#pragma once

#include "ui/canvas.h"

namespace packaging {

// The picture resampled to width x height: each new pixel is the average of the old pixels it
// covers, weighted by the area covered. Whole-number enlargements so keep the character art's
// hard edges, and a reduction blends rather than drops thin lines.
ui::Image Scaled(const ui::Image& picture, int width, int height);

}  // namespace packaging

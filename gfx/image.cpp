/*
 * Builds owned images and copies borrowed pixels into them.
 */
#include "gfx/image.h"

#include <algorithm>

namespace gfx {

// Negative sizes clamp to 0, which gives an empty pixel vector.
Image::Image(int w, int h, Color fill)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      pixels(static_cast<std::size_t>(width) * height, fill) {}

Image Image::copy_of(const PixelView& view) {
    // Reading through view.at() honours the stride, so row padding is not copied.
    Image image(view.width, view.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) image.set(x, y, view.at(x, y));
    }
    return image;
}

}  // namespace gfx

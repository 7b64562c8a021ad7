#pragma once

// Pictures as pixels: owned (Image) and borrowed (PixelView). Both hold XRGB32 pixels,
// 0x00RRGGBB, top row first.

#include <cstddef>
#include <vector>

#include "gfx/colors.h"

namespace gfx {

// Borrowed pixels, such as a frame handed to the window system. `stride` counts pixels, not
// bytes, from the start of one row to the next.
struct PixelView {
    const Color* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    Color at(int x, int y) const { return pixels[static_cast<std::ptrdiff_t>(y) * stride + x]; }
};

// A picture with no padding between rows.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;

    Image() = default;
    Image(int w, int h, Color fill = clBlack);
    // A copy of borrowed pixels.
    static Image copy_of(const PixelView& view);

    Color at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void set(int x, int y, Color c) { pixels[static_cast<std::size_t>(y) * width + x] = c; }
    PixelView view() const { return {pixels.data(), width, height, width}; }

    friend bool operator==(const Image&, const Image&) = default;
};

}  // namespace gfx

#pragma once

// PNG files of our pixel buffers: window frames saved by tests and reference images they
// compare against.

#include <filesystem>

#include "base/exception.h"
#include "gfx/image.h"

namespace gfx {

class PngError : public base::Exception {
  public:
    using base::Exception::Exception;
    const char* class_name() const noexcept override { return "PngError"; }
};

// Writes 8-bit RGB PNG. Throws PngError naming the file when it cannot be written.
void save_png(const PixelView& pixels, const std::filesystem::path& file);
void save_png(const Image& image, const std::filesystem::path& file);

// Reads any PNG (palette, grey, alpha are converted; alpha is dropped). Throws PngError naming the
// file when it is missing or not a valid PNG.
Image load_png(const std::filesystem::path& file);

// How two images differ.
struct ImageDifference {
    bool same_size = true;
    long differing_pixels = 0;  // pixels where some channel differs by more than the tolerance
    int first_x = -1;           // the first differing pixel, row by row; -1 when none
    int first_y = -1;
};

// Compares pixel by pixel; a pixel differs when any of its channels differs by more than
// `tolerance` (0..255). Images of different sizes count every pixel as differing.
ImageDifference compare_images(const Image& a, const Image& b, int tolerance = 0);

}  // namespace gfx

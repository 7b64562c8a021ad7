/*
 * Converts between pixel buffers and PNG files through libpng's simplified png_image interface,
 * and compares images channel by channel. Writing packs each XRGB pixel into a contiguous RGB byte
 * buffer for libpng; reading asks libpng for that same RGB layout and unpacks it into an Image. On
 * every libpng failure the message is copied out, the png_image is freed and PngError is thrown
 * naming the file.
 */
#include "gfx/png.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace gfx {

void save_png(const PixelView& pixels, const std::filesystem::path& file) {
    // Null or zero-size views are refused before anything is allocated.
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.pixels) {
        throw PngError("cannot write " + file.string() + ": the image is empty");
    }
    // Three bytes per pixel with no row padding, which the row stride of 0 passed to libpng relies
    // on.
    std::vector<png_byte> rgb(static_cast<std::size_t>(pixels.width) * pixels.height * 3);
    std::size_t i = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            Color c = pixels.at(x, y);
            rgb[i++] = static_cast<png_byte>(red_of(c));
            rgb[i++] = static_cast<png_byte>(green_of(c));
            rgb[i++] = static_cast<png_byte>(blue_of(c));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGB;
    // The arguments after the path are: no 8-bit conversion, the buffer, a row stride of 0 so
    // libpng derives it from width and format, and no colormap.
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr)) {
        // The message is copied out first because png_image_free releases the image.
        std::string reason = image.message;
        png_image_free(&image);
        throw PngError("cannot write " + file.string() + ": " + reason);
    }
}

void save_png(const Image& image, const std::filesystem::path& file) {
    save_png(image.view(), file);
}

Image load_png(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        std::string reason = image.message;
        png_image_free(&image);
        throw PngError("cannot read " + file.string() + ": " + reason);
    }
    // Any source format arrives as 8-bit RGB; transparency is composited onto black.
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE reads the format just set, so this comes to width * height * 3 bytes.
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        std::string reason = image.message;
        png_image_free(&image);
        throw PngError("cannot read " + file.string() + ": " + reason);
    }
    Image result(static_cast<int>(image.width), static_cast<int>(image.height));
    for (std::size_t p = 0; p < result.pixels.size(); ++p) {
        // Byte 3p is pixel p's red because neither the buffer nor the Image pads its rows.
        result.pixels[p] = rgb(bytes[3 * p], bytes[3 * p + 1], bytes[3 * p + 2]);
    }
    return result;
}

ImageDifference compare_images(const Image& a, const Image& b, int tolerance) {
    ImageDifference d;
    if (a.width != b.width || a.height != b.height) {
        d.same_size = false;
        // Mismatched sizes count the larger pixel total, e.g. 4x4 against 2x2 gives 16, and the
        // first coordinates stay -1.
        d.differing_pixels = static_cast<long>(std::max(a.pixels.size(), b.pixels.size()));
        return d;
    }
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            Color p = a.at(x, y), q = b.at(x, y);
            bool differs = std::abs(red_of(p) - red_of(q)) > tolerance ||
                           std::abs(green_of(p) - green_of(q)) > tolerance ||
                           std::abs(blue_of(p) - blue_of(q)) > tolerance;
            if (!differs) continue;
            // Only the first differing pixel in row order sets the coordinates.
            if (d.differing_pixels == 0) d.first_x = x, d.first_y = y;
            ++d.differing_pixels;
        }
    }
    return d;
}

}  // namespace gfx

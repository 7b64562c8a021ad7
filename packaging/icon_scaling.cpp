#include "packaging/icon_scaling.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace packaging {

namespace {

// Lengths are counted in units of 1/(old size * new size) of the picture's side, so that
// both grids fall on whole units: an old pixel is `to` units long, a new one `from` units.
std::int64_t Overlap(int old_index, int new_index, int from, int to) {
    std::int64_t old_start = std::int64_t{old_index} * to;
    std::int64_t new_start = std::int64_t{new_index} * from;
    std::int64_t start = std::max(old_start, new_start);
    std::int64_t end = std::min(old_start + to, new_start + from);
    return std::max<std::int64_t>(0, end - start);
}

}  // namespace

gfx::Image Scaled(const gfx::Image& picture, int width, int height) {
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0)
        throw std::invalid_argument("cannot scale an empty picture or to an empty size");
    gfx::Image result(width, height);
    for (int y = 0; y < height; ++y) {
        int first_row = static_cast<int>(std::int64_t{y} * picture.height / height);
        for (int x = 0; x < width; ++x) {
            int first_column = static_cast<int>(std::int64_t{x} * picture.width / width);
            std::array<std::int64_t, 3> sum{};
            for (int oy = first_row; oy < picture.height; ++oy) {
                std::int64_t h = Overlap(oy, y, picture.height, height);
                if (h == 0) break;
                for (int ox = first_column; ox < picture.width; ++ox) {
                    std::int64_t w = Overlap(ox, x, picture.width, width);
                    if (w == 0) break;
                    gfx::Color c = picture.at(ox, oy);
                    sum[0] += w * h * gfx::red_of(c);
                    sum[1] += w * h * gfx::green_of(c);
                    sum[2] += w * h * gfx::blue_of(c);
                }
            }
            // The new pixel's area, rounded to the nearest level.
            std::int64_t area = std::int64_t{picture.width} * picture.height;
            auto level = [&](std::int64_t s) { return static_cast<int>((s + area / 2) / area); };
            result.set(x, y, gfx::rgb(level(sum[0]), level(sum[1]), level(sum[2])));
        }
    }
    return result;
}

}  // namespace packaging

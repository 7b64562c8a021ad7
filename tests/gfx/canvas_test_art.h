#pragma once

// Pictures of canvas regions as rows of letters, so a test states the expected pixels visibly
// and a failure shows the difference.

#include <map>
#include <string>
#include <vector>

#include "gfx/canvas.h"

namespace gfx::test {

using Palette = std::map<char, Color>;

// The region's pixels, one letter per pixel; colours not in the palette show as '?'.
inline std::vector<std::string> art_of(const Canvas& canvas, const Rect& region,
                                       const Palette& palette) {
    std::vector<std::string> rows;
    for (int y = region.top; y < region.bottom(); ++y) {
        std::string row;
        for (int x = region.left; x < region.right(); ++x) {
            char letter = '?';
            Color c = canvas.image().at(x, y);
            for (const auto& [l, colour] : palette) {
                if (colour == c) letter = l;
            }
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

inline Image image_of(const std::vector<std::string>& rows, const Palette& palette) {
    Image image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) image.set(x, y, palette.at(rows[y][x]));
    }
    return image;
}

}  // namespace gfx::test

/*
 * Builds the record grid's three row-indicator pictures from 6 x 11 character art and hands out
 * references to them. Each picture is drawn once, on first use.
 */
#include "resources/grid_indicators.h"

#include <array>
#include <string_view>

namespace resources {

namespace {

using Art = std::array<std::string_view, kGridIndicatorHeight>;

// '#' is a black pixel, '.' a transparent one.
constexpr Art kBrowse = {
    "......", "#.....", "##....", "###...", "####..", "#####.",
    "####..", "###...", "##....", "#.....", "......",
};
constexpr Art kEdit = {
    "......", "##.##.", "..#...", "..#...", "..#...", "..#...",
    "..#...", "..#...", "..#...", "##.##.", "......",
};
constexpr Art kInsert = {
    "......", "......", "......", "#.#.#.", ".###..", "#####.",
    ".###..", "#.#.#.", "......", "......", "......",
};

gfx::Image Draw(const Art& art) {
    // The image starts filled with the transparent colour, so only '#' cells need to be set; any
    // other character stays transparent.
    gfx::Image image(kGridIndicatorWidth, kGridIndicatorHeight, kGridIndicatorTransparent);
    for (int y = 0; y < kGridIndicatorHeight; ++y)
        for (int x = 0; x < kGridIndicatorWidth; ++x)
            if (art[y][x] == '#') image.set(x, y, gfx::clBlack);
    return image;
}

}  // namespace

// The images are function statics, built on the first call and kept for the life of the program,
// so the returned reference stays valid. Browse is also returned for any value the switch does not
// match.
const gfx::Image& GridIndicatorImage(GridIndicator which) {
    static const gfx::Image browse = Draw(kBrowse);
    static const gfx::Image edit = Draw(kEdit);
    static const gfx::Image insert = Draw(kInsert);
    switch (which) {
        case GridIndicator::Edit:
            return edit;
        case GridIndicator::Insert:
            return insert;
        case GridIndicator::Browse:
            break;
    }
    return browse;
}

}  // namespace resources

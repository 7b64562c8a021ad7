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

ui::Image Draw(const Art& art) {
    ui::Image image(kGridIndicatorWidth, kGridIndicatorHeight, kGridIndicatorTransparent);
    for (int y = 0; y < kGridIndicatorHeight; ++y)
        for (int x = 0; x < kGridIndicatorWidth; ++x)
            if (art[y][x] == '#') image.set(x, y, ui::clBlack);
    return image;
}

}  // namespace

const ui::Image& GridIndicatorImage(GridIndicator which) {
    static const ui::Image browse = Draw(kBrowse);
    static const ui::Image edit = Draw(kEdit);
    static const ui::Image insert = Draw(kInsert);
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

// The icon theme's sizes are drawn from the program's 32 x 32 character-art icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packaging/icon_scaling.h"
#include "resources/program_icon.h"

namespace packaging {
namespace {

// A picture from rows of colours, for the small cases below.
gfx::Image Picture(const std::vector<std::vector<gfx::Color>>& rows) {
    // Width comes from the first row, so rows must be non-empty and all as long.
    gfx::Image image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.set(x, y, rows[y][x]);
    return image;
}

TEST(IconScaling, EachNewPixelAveragesWhatItCoversByArea) {
    struct Case {
        std::string what;
        gfx::Image from;
        gfx::Image expected;
    };
    // Halving: two red and two blue average to 255 * 2 / 4 = 127.5, rounded to 0x80 each; three
    // black and one white give 255 / 4 = 63.75, 0x40. Half again: the middle pixel covers half of
    // each source pixel, 0x80 red and blue. A third: one red among nine equal shares gives 255 / 9
    // = 28.3, 0x1C.
    const Case cases[] = {
        {"halving averages each 2 x 2 block",
         Picture(
             {{0xFF0000, 0x0000FF, 0x000000, 0x000000}, {0xFF0000, 0x0000FF, 0x000000, 0xFFFFFF}}),
         Picture({{0x800080, 0x404040}})},
        {"a whole-number enlargement repeats each pixel", Picture({{0xFF0000, 0x0000FF}}),
         Picture(
             {{0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF}, {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF}})},
        {"half again as large: the middle pixel straddles both", Picture({{0xFF0000, 0x0000FF}}),
         Picture({{0xFF0000, 0x800080, 0x0000FF}})},
        {"a third: one pixel of three, weighted by the area each covers",
         Picture({{0x000000, 0x000000, 0xFF0000},
                  {0x000000, 0x000000, 0x000000},
                  {0x000000, 0x000000, 0x000000}}),
         Picture({{0x1C0000}})},
        {"the same size is the same picture", Picture({{0x123456, 0x654321}}),
         Picture({{0x123456, 0x654321}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Scaled(c.from, c.expected.width, c.expected.height), c.expected);
    }
}

// Every theme size must keep red along all four edge lines and blue just inside the border;
// scaling to 32, the icon's own size, must return it unchanged.
TEST(IconScaling, TheThemeSizesKeepTheIconsRedBorderAndBlueGround) {
    const gfx::Image icon = resources::ProgramIcon();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        gfx::Image scaled = Scaled(icon, size, size);
        ASSERT_EQ(scaled.width, size);
        ASSERT_EQ(scaled.height, size);
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(scaled.at(i, 0), 0xFF0000u);
            EXPECT_EQ(scaled.at(0, i), 0xFF0000u);
            EXPECT_EQ(scaled.at(i, size - 1), 0xFF0000u);
            EXPECT_EQ(scaled.at(size - 1, i), 0xFF0000u);
        }
        // Just inside the border, left of the dish: the icon's blue ground.
        EXPECT_EQ(scaled.at(size / 8 + 1, size / 4), 0x0000FFu);
    }
    EXPECT_EQ(Scaled(icon, 32, 32), icon);
}

TEST(IconScaling, RefusesAnEmptyPictureOrSize) {
    // An empty source and a zero target width are both refused.
    EXPECT_THROW(Scaled(gfx::Image(), 16, 16), std::invalid_argument);
    EXPECT_THROW(Scaled(resources::ProgramIcon(), 0, 16), std::invalid_argument);
}

}  // namespace
}  // namespace packaging

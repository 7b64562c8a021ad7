/*
 * Paints the 32 x 32 program icon pixel by pixel from a table of characters, each of which
 * ColourOf maps to a colour. ProgramIcon builds a new image on every call.
 */
#include "resources/program_icon.h"

#include <array>
#include <string_view>

namespace resources {

namespace {

// One character per pixel: R red, b blue, S silver, g grey, k black, w white.
constexpr std::array<std::string_view, 32> kPicture = {
    "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR", "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
    "RRbbbbbbbbbbbbbbbbbbbbbbbbbbbbRR", "RRbbbbbbbbbbbbbbbbbbbbbbbbbbbbRR",
    "RRbbbbbbbbbbbbbbbbbbbbbSSbbbbbRR", "RRbbbbbbbbbbbbbbbbbbbSSSgbbbbbRR",
    "RRbbbbbbbbbbbbbbbbbSSSSgbbbbbbRR", "RRbbbbbbbbbbbbbbbSSSSSgbbbbbbbRR",
    "RRbbbbbbbbbbbbbbSSSSSSgbbbbbbbRR", "RRbbbbbbbbbbbbbSSSSSSgbbbbbbbbRR",
    "RRbbbbbbbbbbbbSSSSSSSgbbbbbbbbRR", "RRbbbbbbbbbbbSSSSSSSgbbbbbbbbbRR",
    "RRbbbbbbbbbbSSSSSSSSgbbbbbbbbbRR", "RRbbbbbbbbbbSSSSSSSgbbbbbbbbbbRR",
    "RRbbbbbbbbbSSSSSSSSgbbbbbbbbbbRR", "RRbbbbbbkbbSSSSSSSgbbbbbbbbbbbRR",
    "RRbbbbbbbkSSSSSSSSgbbbbbbbbbbbRR", "RRbbbbbbbbkSSSSSSgbbbbbbbbbbbbRR",
    "RRbbbbbbbbbkSSSSgbbbbbbbbbbbbbRR", "RRbbbbbbbbbbkSSgbbbbbbbbbbbbbbRR",
    "RRbbbbbbbbbbbggbbbbbbbbbbbbbbbRR", "RRbbbbbbbbbbbggbbbbbbbbbbbbbbbRR",
    "RRbbbbbbbbbbbggbbbbbbbbbbbbbbbRR", "RRbbbbbbbbbbbggbbbbbbbbbbbbbbbRR",
    "RRbbbbbbbbbbgggbbbbbbbbbbbbbbbRR", "RRbbbbbbbbbggggggbbbbbbbbbbbbbRR",
    "RRbbbbbbbbggggggggbbbbbbbbbbbbRR", "RRbbbbbbbggggggggggbbbbbbbbbbbRR",
    "RRbbbbbbbbbbbbbbbbbbbbbbbbbbbbRR", "RRbbbbbbbbbbbbbbbbbbbbbbbbbbbbRR",
    "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR", "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
};

// Any character not named in the switch, 'b' among them, takes the default colour. The ground
// therefore needs no case of its own, and a stray letter in the art comes out in that colour
// rather than failing.
gfx::Color ColourOf(char c) {
    switch (c) {
        case 'R':
            return 0xFF0000;
        case 'S':
            return 0xC0C0C0;
        case 'g':
            return 0x808080;
        case 'k':
            return 0x000000;
        case 'w':
            return 0xFFFFFF;
        default:
            return 0x0000FF;
    }
}

}  // namespace

gfx::Image ProgramIcon() {
    // Every row of kPicture holds exactly 32 characters, which the inner loop relies on when it
    // indexes kPicture[y][x].
    gfx::Image icon(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) icon.set(x, y, ColourOf(kPicture[y][x]));
    return icon;
}

}  // namespace resources

/*
 * Paints small canvases with each drawing primitive and compares the result as character art, one
 * palette letter per pixel, so each test shows exactly which pixels a call touches. Rectangles are
 * x, y, width, height from the current origin; push moves the origin and clips, push_clip only
 * clips, and pop undoes the latest of either.
 */
#include <gtest/gtest.h>

#include "canvas_test_art.h"
#include "gfx/canvas.h"

namespace gfx {
namespace {

using test::art_of;
using test::image_of;
using Art = std::vector<std::string>;

// '.' face, 'H' highlight, 'S' shadow, 'D' dark shadow, 'W' window, 'R' red, 'B' blue.
const test::Palette palette = {{'.', clBtnFace}, {'H', clWhite}, {'S', clGray},
                               {'D', clBlack},   {'R', clRed},   {'B', clBlue},
                               {'Y', clYellow},  {'L', clLime},  {'A', clAqua}};

TEST(CanvasClipping, ChildAreasMoveTheOriginAndCannotPaintOutside) {
    Canvas canvas(8, 6, clBtnFace);
    canvas.push({2, 1, 4, 3});
    EXPECT_EQ(canvas.origin(), (Point{2, 1}));
    EXPECT_EQ(canvas.clip_rect(), (Rect{0, 0, 4, 3}));
    canvas.fill_rect({-5, -5, 50, 50}, clRed);
    // The grandchild starts at buffer (5, 3) and is clipped to its parent, which ends at column 5
    // and row 3, so of its fill only (5, 3) turns blue.
    canvas.push({3, 2, 5, 5});  // a grandchild sticking out of its parent
    canvas.fill_rect({0, 0, 10, 10}, clBlue);
    // Grandchild (-1, 0) is buffer (4, 3): inside the parent but outside the grandchild, so it
    // stays red.
    canvas.set_pixel(-1, 0, clYellow);  // outside: ignored
    canvas.pop();
    canvas.pop();
    canvas.set_pixel(0, 0, clLime);  // back at the buffer's own origin
    EXPECT_EQ(art_of(canvas, {0, 0, 8, 6}, palette), (Art{
                                                         "L.......",
                                                         "..RRRR..",
                                                         "..RRRR..",
                                                         "..RRRB..",
                                                         "........",
                                                         "........",
                                                     }));
    EXPECT_THROW(canvas.pop(), std::logic_error);
}

TEST(CanvasClipping, ClipWithoutMovingTheOrigin) {
    Canvas canvas(6, 3, clBtnFace);
    {
        Canvas::Scope child(canvas, {1, 0, 5, 3});
        // Relative to the child's origin this is buffer columns 2 and 3 of row 1, and unlike push
        // it leaves the origin at (1, 0).
        canvas.push_clip({1, 1, 2, 1});
        canvas.fill_rect({0, 0, 6, 3}, clRed);
        EXPECT_EQ(canvas.origin(), (Point{1, 0}));
        canvas.pop();
    }
    EXPECT_EQ(canvas.origin(), (Point{0, 0}));
    EXPECT_EQ(art_of(canvas, {0, 0, 6, 3}, palette), (Art{"......", "..RR..", "......"}));
}

TEST(CanvasFrames, BevelsAndEdgesOwnTheirCorners) {
    struct Case {
        const char* name;
        void (*draw)(Canvas&, const Rect&);
        Art expected;
    };
    // Each picture fixes which colour takes each corner: in the raised bevel the shadow takes
    // top-right and bottom-left, and in the sunken frame the inner ring is dark along top and left
    // but face colour along bottom and right, its bottom-left corner included.
    const Case cases[] = {
        {"raised panel bevel",
         [](Canvas& c, const Rect& r) { c.bevel(r, BevelCut::Raised); },
         {"HHHHHS", "H....S", "H....S", "SSSSSS"}},
        {"lowered bevel, 2 pixels",
         [](Canvas& c, const Rect& r) { c.bevel(r, BevelCut::Lowered, 2); },
         {"SSSSSH", "SSSSHH", "SHHHHH", "HHHHHH"}},
        {"sunken edit frame",
         [](Canvas& c, const Rect& r) { c.edge(r, Edge::Sunken); },
         {"SSSSSH", "SDDD.H", "S....H", "HHHHHH"}},
        {"raised push button",
         [](Canvas& c, const Rect& r) { c.edge(r, Edge::RaisedSoft); },
         {"HHHHHD", "H...SD", "HSSSSD", "DDDDDD"}},
        {"frame_3d in any colours",
         [](Canvas& c, const Rect& r) { c.frame_3d(r, clRed, clBlue); },
         {"RRRRRB", "R....B", "R....B", "BBBBBB"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 6, clBtnFace);
        c.draw(canvas, {1, 1, 6, 4});
        Art around = art_of(canvas, {0, 0, 8, 6}, palette);
        EXPECT_EQ(around.front(), "........") << c.name;  // nothing outside the rectangle
        EXPECT_EQ(around.back(), "........") << c.name;
        EXPECT_EQ(art_of(canvas, {1, 1, 6, 4}, palette), c.expected) << c.name;
    }
}

TEST(CanvasFrames, FrameReturnsTheInsideAndOutlinesStayInside) {
    Canvas canvas(10, 10, clBtnFace);
    // A two-pixel bevel and the sunken edge shrink each side by 2 (10 − 4 = 6), the outer-only
    // edge by 1.
    EXPECT_EQ(canvas.bevel({0, 0, 10, 10}, BevelCut::Raised, 2), (Rect{2, 2, 6, 6}));
    EXPECT_EQ(canvas.edge({0, 0, 10, 10}, Edge::Sunken), (Rect{2, 2, 6, 6}));
    EXPECT_EQ(canvas.edge({0, 0, 10, 10}, Edge::SunkenOuter), (Rect{1, 1, 8, 8}));
    Canvas outline(5, 4, clBtnFace);
    // A two-row outline leaves no inside, so both rows are all frame, and nothing is drawn past
    // the 3 × 2 rectangle.
    outline.frame_rect({1, 1, 3, 2}, clBlack);
    EXPECT_EQ(art_of(outline, {0, 0, 5, 4}, palette), (Art{".....", ".DDD.", ".DDD.", "....."}));
}

TEST(CanvasFocusRect, InvertsEveryOtherPixelAndRemovesItselfWhenRepeated) {
    Canvas canvas(8, 6, clBlack);
    canvas.push({1, 0, 7, 6});  // an odd origin: the dots keep the buffer's checkerboard
    // Inverted dots are where buffer x + y is even, such as (1, 1), (6, 2) and (1, 3); in child
    // coordinates the first is (0, 1), an odd sum, so the pattern follows the buffer.
    canvas.focus_rect({0, 1, 6, 4});
    EXPECT_EQ(art_of(canvas, {0, 0, 8, 6}, palette), (Art{
                                                         "DDDDDDDD",
                                                         "DHDHDHDD",
                                                         "DDDDDDHD",
                                                         "DHDDDDDD",
                                                         "DDHDHDHD",
                                                         "DDDDDDDD",
                                                     }));
    canvas.focus_rect({0, 1, 6, 4});
    EXPECT_EQ(canvas.image(), Canvas(8, 6, clBlack).image());
    // One pixel high or wide: every pixel is visited once, so the second call still undoes it.
    canvas.focus_rect({0, 0, 5, 1});
    canvas.focus_rect({0, 2, 1, 3});
    canvas.focus_rect({0, 0, 5, 1});
    canvas.focus_rect({0, 2, 1, 3});
    EXPECT_EQ(canvas.image(), Canvas(8, 6, clBlack).image());
}

TEST(CanvasImages, TransparentColourSourcePartAndEdges) {
    Image picture = image_of({"WRW", "RRR", "WRW"}, {{'W', clWhite}, {'R', clRed}});
    Canvas canvas(6, 4, clBtnFace);
    // White is transparent here, so only the red plus lands and the picture's corners leave the
    // face showing.
    canvas.draw_image(1, 1, picture, clWhite);
    // With no transparent colour, the part inside the buffer is the picture's lower-right 2 × 2,
    // whose white corner shows as H at (1, 1).
    canvas.draw_image(-1, -1, picture, std::nullopt);  // cut by the buffer's edge
    // Only source columns 1–2 of rows 0–1 are drawn, R W over R R, so (5, 2) stays face because
    // white is transparent.
    canvas.draw_image(4, 2, picture, {1, 0, 2, 2}, clWhite);
    EXPECT_EQ(art_of(canvas, {0, 0, 6, 4}, palette), (Art{
                                                         "RR....",
                                                         "RHR...",
                                                         ".RRRR.",
                                                         "..R.RR",
                                                     }));
}

TEST(CanvasPixels, LinesInvertAndScroll) {
    Canvas canvas(6, 5, clBtnFace);
    canvas.line({0, 0}, {4, 4}, clRed);  // the end point is left out, so lines chain
    canvas.hline(1, 4, 3, clBlue);
    canvas.vline(5, 0, 2, clBlue);
    // (4, 4) is left unpainted by the line, and the blue runs start at x 1 and y 0 and are 3 and 2
    // long, so the last coordinate argument of hline and vline is a length.
    EXPECT_EQ(art_of(canvas, {0, 0, 6, 5}, palette), (Art{
                                                         "R....B",
                                                         ".R...B",
                                                         "..R...",
                                                         "...R..",
                                                         ".BBB..",
                                                     }));
    Image before = canvas.image();
    canvas.invert_rect({0, 0, 6, 5});
    EXPECT_EQ(canvas.image().at(0, 0), clAqua);
    canvas.invert_rect({0, 0, 6, 5});
    EXPECT_EQ(canvas.image(), before);
}

TEST(CanvasPixels, ScrollMovesRowsInsideTheAreaOnly) {
    Canvas canvas(3, 5, clBtnFace);
    const Color rows[] = {clRed, clBlue, clYellow, clLime, clAqua};
    for (int y = 0; y < 5; ++y) canvas.hline(0, y, 3, rows[y]);
    canvas.scroll({0, 1, 2, 3}, 0, -1);  // rows 1..3 of the two left columns move up one
    // Within the area rows 2–3 move to rows 1–2, the old row 1 is dropped rather than written to
    // row 0, and row 3, with nothing scrolled into it, keeps its lime; column 2 is untouched.
    EXPECT_EQ(art_of(canvas, {0, 0, 3, 5}, palette), (Art{"RRR", "YYB", "LLY", "LLL", "AAA"}));
    canvas.copy_rect({0, 0, 2, 2}, {1, 1});  // overlapping copy takes the pixels as they were
    // A copy that wrote each pixel before reading later sources would put red, not yellow, at (2,
    // 2), since its source (1, 1) is overwritten first.
    EXPECT_EQ(art_of(canvas, {0, 0, 3, 5}, palette), (Art{"RRR", "YRR", "LYY", "LLL", "AAA"}));

    Canvas diagonal(3, 3, clBtnFace);
    diagonal.draw_image(0, 0, image_of({"RBY", "LAR", "YLB"}, palette));
    diagonal.scroll({0, 0, 3, 3}, 1, 1);  // down and right: sources read before overwritten
    // Each destination takes its source's old colour, so (2, 2) becomes aqua from (1, 1); row 0
    // and column 0 keep their pixels.
    EXPECT_EQ(art_of(diagonal, {0, 0, 3, 3}, palette), (Art{"RBY", "LRB", "YLA"}));
}

}  // namespace
}  // namespace gfx

/*
 * Checks how Canvas draws text against the numbers from font_metrics and text_width: capitals sit
 * on the baseline with accents in the internal leading, bitmap faces ink only solid pixels while
 * the scalable face blends greys, bold smears the plain glyph one pixel right, italic leans,
 * underline spans the measured width, and text_rect fills and clips to its box. Most tests draw on
 * a fresh white canvas and read the result back through ink_of, which finds the bounding box and
 * count of the pixels that differ from one background colour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "gfx/canvas.h"

namespace gfx {
namespace {

// The bitmap window face; a negative height is the character height, as the metrics tests' cases
// show, where a positive one names the cell.
Font sans(int height, FontStyles style = {}, Color color = clBlack) {
    return {"MS Sans Serif", height, style, DEFAULT_CHARSET, color};
}
// The heavy scalable face, always asked for bold and with the east European charset.
Font black(int height, Color color = clBlack) {
    return {"Arial Black", height, {.bold = true}, EASTEUROPE_CHARSET, color};
}

// The pixels a drawing changed, compared with the canvas before it.
struct Ink {
    // Start at the opposite extremes so the first inked pixel sets all four edges; with no ink
    // they stay there and count stays 0, which is why callers check count first.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
    int count = 0;
};

// Every pixel of the canvas not equal to background counts, antialiased fringes included, so it
// only works on a canvas that was one colour before drawing.
Ink ink_of(const Canvas& canvas, Color background) {
    Ink ink;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.image().at(x, y) == background) continue;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            ++ink.count;
        }
    }
    return ink;
}

TEST(CanvasText, CapitalsSitOnTheBaselineAndAccentsUseTheLeading) {
    struct Case {
        Font font;
        const char* plain;     // capitals without accents
        const char* accented;  // with an accent above a capital
    };
    const Case cases[] = {
        {sans(-11), "ADRES", "WOJEWÓDZTWO"},
        {sans(-13), "ADRES", "WOJEWÓDZTWO"},
        {sans(-16), "ADRES", "WOJEWÓDZTWO"},
        {black(-24), "ZNAK", "ŻÓŁW"},
    };
    const int x = 5, y = 3;
    for (const Case& c : cases) {
        FontMetrics m = font_metrics(c.font);
        Canvas plain(200, 60, clWhite);
        plain.text_out(x, y, c.plain, c.font);
        Ink ink = ink_of(plain, clWhite);
        ASSERT_GT(ink.count, 0) << c.plain;
        // Antialiased edges may leave a faint row either side of the baseline.
        EXPECT_NEAR(ink.bottom, y + m.ascent - 1, 1) << c.font.name << " " << c.font.height;
        // Capitals stay below the internal leading left for accents: for sans(-11), with leading 2
        // and y 3, the top must be at row 4 or lower, allowing one row of fringe.
        EXPECT_GE(ink.top, y + m.internal_leading - 1) << c.font.name << " " << c.font.height;
        EXPECT_GE(ink.left, x);
        EXPECT_LE(ink.right, x + text_width(c.font, c.plain));

        Canvas accented(200, 60, clWhite);
        accented.text_out(x, y, c.accented, c.font);
        Ink accent = ink_of(accented, clWhite);
        // The accented word is drawn on its own canvas at the same origin, so its top must be
        // strictly above the plain capitals' top yet inside the cell from y to y + height.
        EXPECT_LT(accent.top, ink.top) << "accents rise above the capitals";
        EXPECT_GE(accent.top, y) << "accents stay inside the cell";
        EXPECT_LT(accent.bottom, y + m.height);
    }
}

TEST(CanvasText, BitmapTextIsSolidAndLeavesTheBackgroundAlone) {
    // A striped background shows any pixel the text touches without inking it.
    Canvas canvas(120, 20, clWhite);
    for (int y = 0; y < 20; y += 2) canvas.hline(0, y, 120, clAqua);
    Image before = canvas.image();
    canvas.text_out(2, 2, "Brak w bazie", sans(-11, {}, clRed));
    int inked = 0;
    // Any changed pixel must be exactly the text colour, so a blended edge pixel fails the test.
    for (std::size_t i = 0; i < before.pixels.size(); ++i) {
        Color now = canvas.image().pixels[i];
        if (now == before.pixels[i]) continue;
        EXPECT_EQ(now, clRed);
        ++inked;
    }
    EXPECT_GT(inked, 0);
}

TEST(CanvasText, ScalableTextBlendsTowardsItsColour) {
    Canvas canvas(120, 40, clWhite);
    canvas.text_out(2, 2, "Szukaj", black(-21));
    bool partly_covered = false;
    for (Color c : canvas.image().pixels) {
        // Black over white: every pixel is a grey, never a colour.
        ASSERT_EQ(red_of(c), green_of(c));
        ASSERT_EQ(green_of(c), blue_of(c));
        // At least one pixel strictly between white and black shows the edges are blended, not
        // thresholded.
        partly_covered = partly_covered || (c != clWhite && c != clBlack);
    }
    EXPECT_TRUE(partly_covered);
}

TEST(CanvasText, BoldIsThePlainGlyphDrawnTwiceOnePixelApart) {
    for (const char* text : {"A", "W", "ę", "0"}) {
        Canvas plain(30, 20, clWhite), bold(30, 20, clWhite);
        plain.text_out(2, 2, text, sans(-11));
        bold.text_out(2, 2, text, sans(-11, {.bold = true}));
        for (int y = 0; y < 20; ++y) {
            // Starts at x 1 so x - 1 stays in range. Plain ink at columns 4 and 5 must give bold
            // ink at exactly 4, 5 and 6.
            for (int x = 1; x < 30; ++x) {
                bool expected =
                    plain.image().at(x, y) != clWhite || plain.image().at(x - 1, y) != clWhite;
                EXPECT_EQ(bold.image().at(x, y) != clWhite, expected)
                    << text << " at " << x << "," << y;
            }
        }
    }
}

TEST(CanvasText, ItalicLeansRight) {
    Canvas canvas(30, 30, clWhite);
    canvas.text_out(2, 2, "I", sans(-16, {.italic = true}));
    Ink ink = ink_of(canvas, clWhite);
    auto leftmost_in_row = [&](int y) {
        for (int x = 0; x < 30; ++x) {
            if (canvas.image().at(x, y) != clWhite) return x;
        }
        return -1;
    };
    // Leaning right means the top row's leftmost ink is further right than the bottom row's.
    EXPECT_GT(leftmost_in_row(ink.top), leftmost_in_row(ink.bottom));
}

TEST(CanvasText, UnderlineRunsUnderTheWholeText) {
    const Font font = sans(-13, {.bold = true, .underline = true}, clRed);
    FontMetrics m = font_metrics(font);
    Canvas canvas(150, 30, clWhite);
    canvas.text_out(4, 3, "BAZODAWCA", font);
    int row = 3 + m.underline_offset;
    ASSERT_LT(row, 3 + m.height);
    // The line spans the advance width minus the overhang; the pixel left of the text and the one
    // two past the end must stay white.
    int width = text_width(font, "BAZODAWCA") - m.overhang;
    for (int x = 4; x < 4 + width; ++x) EXPECT_EQ(canvas.image().at(x, row), clRed) << x;
    EXPECT_EQ(canvas.image().at(3, row), clWhite);
    EXPECT_EQ(canvas.image().at(4 + width + 1, row), clWhite);
}

TEST(CanvasText, TextRectFillsAndClipsToItsBox) {
    Canvas canvas(100, 30, clWhite);
    const Rect box{10, 5, 40, 17};
    canvas.text_rect(box, box.left + 2, box.top + 2, "Znaleziony znak SP9ABC",
                     sans(-13, {.bold = true}, clBlue), clYellow);
    bool ink_at_right_edge = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            Color c = canvas.image().at(x, y);
            if (!box.contains(x, y)) {
                ASSERT_EQ(c, clWhite) << x << "," << y;
            } else {
                ASSERT_TRUE(c == clYellow || c == clBlue) << x << "," << y;
                // Ink in the box's last column shows the text reached the edge and was cut there.
                ink_at_right_edge = ink_at_right_edge || (x == box.right() - 1 && c == clBlue);
            }
        }
    }
    EXPECT_TRUE(ink_at_right_edge) << "the text runs on to the box's edge and is cut there";
}

TEST(CanvasText, TextOutsideTheBufferIsCutNotACrash) {
    Canvas canvas(20, 10, clWhite);
    // Partly off the top left, partly off the bottom right, and wholly outside; ink from the first
    // two must still land.
    canvas.text_out(-15, -5, "WOJEWÓDZTWO", sans(-16));
    canvas.text_out(15, 5, "WOJEWÓDZTWO", black(-29));
    canvas.text_out(-1000, 1000, "WOJEWÓDZTWO", sans(-11));
    EXPECT_GT(ink_of(canvas, clWhite).count, 0);
}

}  // namespace
}  // namespace gfx

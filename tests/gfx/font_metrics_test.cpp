/*
 * Pins the numbers that font_metrics, text_width, text_height and scale_to_text_height give for
 * the bitmap window face and the heavy scalable face, as tables of cases matched to design sizes.
 * It also checks how face names resolve to files through font_file_for, that asking for bold adds
 * width only to the bitmap face, and that FontFace reports a missing or unreadable file with a
 * FontLoadError naming the file and its package.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "base/exception.h"
#include "gfx/font.h"
#include "gfx/font_face.h"

namespace gfx {
namespace {

Font sans(int height, FontStyles style = {}) {
    return {"MS Sans Serif", height, style};
}
Font black(int height, FontStyles style = {.bold = true}) {
    return {"Arial Black", height, style, EASTEUROPE_CHARSET};
}

TEST(FontMetrics, WindowFontStrikesHaveTheOriginalMetrics) {
    struct Case {
        int height;
        int cell, ascent, descent, internal_leading, zero_width;
    };
    // A negative height is the character height, so the cell adds the leading: -11 gives 11 + 2 =
    // 13; the positive 13 asks for that cell directly and gets the same strike.
    const Case cases[] = {
        {-11, 13, 11, 2, 2, 6},
        {-13, 16, 13, 3, 3, 7},
        {-16, 20, 16, 4, 4, 9},
        {13, 13, 11, 2, 2, 6},  // a positive height names the cell
    };
    for (const Case& c : cases) {
        FontMetrics m = font_metrics(sans(c.height));
        EXPECT_EQ(m.height, c.cell) << c.height;
        EXPECT_EQ(m.ascent, c.ascent) << c.height;
        EXPECT_EQ(m.descent, c.descent) << c.height;
        EXPECT_EQ(m.internal_leading, c.internal_leading) << c.height;
        EXPECT_EQ(m.zero_width, c.zero_width) << c.height;
        // text_height of a string is the whole cell, whichever letters it holds.
        EXPECT_EQ(text_height(sans(c.height), "Wg"), c.cell) << c.height;
    }
}

TEST(FontMetrics, HeavyFaceTakesTheOriginalLineHeights) {
    struct Case {
        int height;
        int ascent, descent;
    };
    // round(em * 2254 / 2048) and round(em * 634 / 2048)
    const Case cases[] = {{-13, 14, 4}, {-21, 23, 7}, {-24, 26, 7}, {-29, 32, 9}};
    for (const Case& c : cases) {
        FontMetrics m = font_metrics(black(c.height));
        EXPECT_EQ(m.ascent, c.ascent) << c.height;
        EXPECT_EQ(m.descent, c.descent) << c.height;
        EXPECT_EQ(m.height, c.ascent + c.descent) << c.height;
        // The leading is the cell minus the em: for -24, ascent 26 and descent 7 make 33, and 33 -
        // 24 = 9.
        EXPECT_EQ(m.internal_leading, m.height + c.height) << c.height;
        EXPECT_EQ(text_height(black(c.height)), m.height) << c.height;
    }
    // Record fields are as high as their font's line plus 8: the design's 41 and 21.
    EXPECT_EQ(text_height(black(-24)) + 8, 41);
    // The window face at -11 has a 13 pixel cell, so 13 + 8 = 21; the heavy face at -24 gives 33 +
    // 8 = 41.
    EXPECT_EQ(text_height(sans(-11)) + 8, 21);
}

TEST(FontMetrics, CaptionWidthsMatchTheDesign) {
    struct Case {
        Font font;
        const char* text;
        int width;
    };
    const Case cases[] = {
        {sans(-11), "ADRES", 37},
        {sans(-11), "IMIĘ", 22},
        {sans(-11), "LOKATOR", 51},
        {sans(-11), "WOJEWÓDZTWO", 91},
        // Bold is drawn twice: one more pixel per character and one of overhang.
        {sans(-11, {.bold = true}), "za udostępnienie bazy", 127},
        {sans(-13, {.bold = true}), "Szukanie znaku", 108},
    };
    for (const Case& c : cases) EXPECT_EQ(text_width(c.font, c.text), c.width) << c.text;
}

TEST(FontMetrics, HeavyFaceComesCloseToTheDesignWidths) {
    // No metric clone exists; the stretched substitute stays within 2 pixels of the design.
    struct Case {
        Font font;
        const char* text;
        int design_width;
    };
    const Case cases[] = {
        {black(-29), "ZNAK", 97},
        {black(-13), "Szukaj znaku", 107},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(text_width(c.font, c.text), c.design_width, 2) << c.text;
}

TEST(FontMetrics, BoldAddsAPixelPerCharacterPlusOverhangOnlyToTheBitmapFace) {
    const char* text = "Brak w bazie";
    int characters = 12;
    EXPECT_EQ(text_width(sans(-11, {.bold = true}), text),
              text_width(sans(-11), text) + characters + 1);
    // Twelve characters counting the spaces: the bold width is plain + 12 + 1 for the overhang.
    EXPECT_EQ(font_metrics(sans(-11, {.bold = true})).overhang, 1);
    // The heavy face is bold already: asking for bold changes nothing.
    EXPECT_EQ(text_width(black(-13, {.bold = true}), text), text_width(black(-13, {}), text));
}

TEST(FontMetrics, EmptyAndMalformedTexts) {
    EXPECT_EQ(text_width(sans(-11), ""), 0);
    // Empty text measures 0 even in bold, so the overhang comes only with at least one character.
    EXPECT_EQ(text_width(sans(-11, {.bold = true}), ""), 0);
    // A stray byte measures as one replacement character, never as nothing or a crash.
    EXPECT_GT(text_width(sans(-11), "A\xff"), text_width(sans(-11), "A"));
    // A lead byte cut off at the end measures the same as a byte that can never start a character.
    EXPECT_EQ(text_width(sans(-11), "A\xc4"), text_width(sans(-11), "A\xff"));
}

// An unknown face falls back to the window font's file, so Courier New measures LOKATOR at 51; the
// last check shows face names match without regard to case.
TEST(FontMetrics, UnknownFacesFallBackToTheWindowFont) {
    Font courier = sans(-11);
    courier.name = "Courier New";
    EXPECT_EQ(text_width(courier, "LOKATOR"), 51);
    EXPECT_EQ(font_file_for(courier), font_file_for(sans(-11)));
    EXPECT_NE(font_file_for(black(-13)), font_file_for(sans(-11)));
    Font lower_case = black(-13);
    lower_case.name = "arial black";
    EXPECT_EQ(font_file_for(lower_case), font_file_for(black(-13)));
}

TEST(FontLoading, AMissingOrDamagedFileIsAnErrorNamingIt) {
    namespace fs = std::filesystem;
    FontSubstitute missing{.file = "/nonexistent/fonts/ms_sans_serif.ttf", .package = "fonts-wine"};
    try {
        FontFace face(sans(-11), missing);
        FAIL() << "loaded a font that does not exist";
    } catch (const base::Exception& e) {
        // Reports name the class and where it was raised, as for every error of ours.
        EXPECT_EQ(base::exception_class_name(e), "FontLoadError");
        EXPECT_NE(dynamic_cast<const FontLoadError*>(&e), nullptr);
        EXPECT_NE(std::string(e.what()).find("/nonexistent/fonts/ms_sans_serif.ttf"),
                  std::string::npos);
        EXPECT_NE(std::string(e.what()).find("fonts-wine"), std::string::npos);
    }

    fs::path damaged =
        fs::temp_directory_path() / ("damaged-font-" + std::to_string(::getpid()) + ".ttf");
    std::ofstream(damaged) << "not a font at all";
    FontSubstitute bad{.file = damaged.string(), .package = "fonts-wine"};
    EXPECT_THROW(FontFace(sans(-11), bad), FontLoadError);
    fs::remove(damaged);
}

TEST(FontScaling, ScalesDesignUnitsByTheMeasuredTextHeight) {
    struct Case {
        int value, text_height, expected;
    };
    // Values scale from a 13 pixel base and round to nearest: 623 * 16 / 13 = 766.8 gives 767, 7 *
    // 15 / 13 = 8.08 gives 8, and -8 * 16 / 13 = -9.8 gives -10.
    const Case cases[] = {
        {623, 13, 623}, {623, 16, 767}, {136, 16, 167}, {7, 15, 8}, {-8, 16, -10}, {0, 20, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_to_text_height(c.value, c.text_height), c.expected)
            << c.value << " at " << c.text_height;
    }
}

}  // namespace
}  // namespace gfx

/*
 * Checks that a canvas image survives a PNG save and load unchanged, that image comparison counts
 * only pixels off by more than its tolerance, that grey-with-alpha files written straight through
 * libpng load as RGB, and that unreadable or unwritable files raise PngError naming the file. Each
 * test gets its own scratch folder from the fixture.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/exception.h"
#include "gfx/canvas.h"
#include "gfx/png.h"
#include "tests/support/scratch_folder.h"

namespace gfx {
namespace {

namespace fs = std::filesystem;

struct PngFiles : ::testing::Test {
    test_support::ScratchFolder folder;
    // Initialised after `folder` because members are built in declaration order; swapping the two
    // lines would take the path of a folder not yet made.
    fs::path dir = folder.path();
};

// Every pixel a different colour, so swapped channels or rows cannot go unnoticed.
Image gradient(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) image.set(x, y, rgb(x * 7, y * 13, (x * y) & 0xFF));
    }
    return image;
}

TEST_F(PngFiles, RoundTripKeepsEveryPixel) {
    Canvas canvas(37, 23, clBtnFace);
    canvas.draw_image(0, 0, gradient(37, 23));
    canvas.text_out(2, 2, "ĄĘ", Font{});
    save_png(canvas.image(), dir / "canvas.png");
    Image loaded = load_png(dir / "canvas.png");
    EXPECT_EQ(loaded, canvas.image());
    EXPECT_EQ(compare_images(loaded, canvas.image()).differing_pixels, 0);
}

TEST_F(PngFiles, ComparisonCountsPixelsBeyondTheTolerance) {
    Image a = gradient(10, 10);
    Image b = a;
    Color p = a.at(3, 4), q = a.at(9, 9);
    b.set(3, 4, rgb(red_of(p), green_of(p), blue_of(p) + 5));  // blue 5 brighter
    b.set(9, 9, rgb(red_of(q), green_of(q) - 4, blue_of(q)));  // green 4 darker
    struct Case {
        int tolerance;
        long differing;
        int first_x, first_y;
    };
    // Blue is off by 5 and green by 4, so a difference equal to the tolerance does not count:
    // tolerance 4 leaves only the blue pixel, 5 leaves none. Whenever any is found the first is
    // (3, 4), as row 4 comes before row 9.
    const Case cases[] = {
        {0, 2, 3, 4}, {3, 2, 3, 4}, {4, 1, 3, 4}, {5, 0, -1, -1}, {255, 0, -1, -1}};
    for (const Case& c : cases) {
        ImageDifference d = compare_images(a, b, c.tolerance);
        EXPECT_TRUE(d.same_size);
        EXPECT_EQ(d.differing_pixels, c.differing) << "tolerance " << c.tolerance;
        EXPECT_EQ(d.first_x, c.first_x) << "tolerance " << c.tolerance;
        EXPECT_EQ(d.first_y, c.first_y) << "tolerance " << c.tolerance;
    }
    // With sizes that differ every pixel of the larger image counts, 10 × 11 = 110, whatever the
    // tolerance.
    ImageDifference sizes = compare_images(a, gradient(10, 11), 255);
    EXPECT_FALSE(sizes.same_size);
    EXPECT_EQ(sizes.differing_pixels, 110);
}

TEST_F(PngFiles, GreyAndAlphaFilesLoadAsRgb) {
    // Written with the library directly, as other tools would write them.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_GA;
    const png_byte grey_alpha[] = {0x40, 0xFF, 0xC0, 0x00};  // opaque dark grey, transparent
    ASSERT_TRUE(
        png_image_write_to_file(&image, (dir / "grey.png").c_str(), 0, grey_alpha, 0, nullptr));
    Image loaded = load_png(dir / "grey.png");
    ASSERT_EQ(loaded.width, 2);
    // Grey 0x40 is copied into all three channels; the second pixel has alpha 0, so it comes out
    // black.
    EXPECT_EQ(loaded.at(0, 0), 0x404040u);
    EXPECT_EQ(loaded.at(1, 0), clBlack);  // transparency over black
}

TEST_F(PngFiles, BadFilesAreErrorsNamingTheFile) {
    std::ofstream(dir / "not.png") << "GIF89a, not a PNG";
    const fs::path bad[] = {dir / "missing.png", dir / "not.png"};
    for (const fs::path& file : bad) {
        try {
            load_png(file);
            ADD_FAILURE() << "loaded " << file;
        } catch (const base::Exception& e) {
            // Reports name the class and where it was raised, as for every error of ours.
            EXPECT_EQ(base::exception_class_name(e), "PngError");
            EXPECT_NE(dynamic_cast<const PngError*>(&e), nullptr);
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(save_png(gradient(2, 2), dir / "no-such-folder" / "x.png"), PngError);
    EXPECT_THROW(save_png(Image(), dir / "empty.png"), PngError);
}

}  // namespace
}  // namespace gfx

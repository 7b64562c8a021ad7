#include <cstdlib>

#include "engine/table.h"
#include "gfx/png.h"
#include "station/table.h"
#include "ui/data/db_edit.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "window_fixture.h"

namespace window::testing {
namespace {

class FrameTest : public WindowTest {
  protected:
    void SetUp() override { Start({{"SP9ABC"}, {"SQ5XYZ"}}); }
};

TEST_F(FrameTest, WindowSettings) {
    EXPECT_EQ(backend.title(Window()), "ETERSPIS");
    EXPECT_EQ(backend.client_size(Window()).width, 623);
    EXPECT_EQ(backend.client_size(Window()).height, 410);
    EXPECT_TRUE(backend.visible(Window()));
    EXPECT_EQ(app->Title(), "eterspis");  // a lower-case file name keeps its first letter
    EXPECT_EQ(Form1Call, form);
    // Centred on the 1024 x 768 desktop.
    EXPECT_EQ(backend.position(Window()).x, (1024 - 623) / 2);
    EXPECT_EQ(backend.position(Window()).y, (768 - 410) / 2);
}

TEST_F(FrameTest, PanelsDivideTheClientArea) {
    struct Case {
        const ui::TControl* control;
        gfx::Rect bounds;
    } cases[] = {
        {form->Panel2, {0, 0, 623, 33}},     {form->Panel1, {0, 33, 623, 360}},
        {form->Panel3, {7, 224, 609, 41}},   {form->Panel5, {0, 393, 623, 17}},
        {form->Panel4, {272, 152, 337, 25}}, {form->Panel6, {272, 0, 177, 105}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->Name());
        EXPECT_EQ(c.control->BoundsRect(), c.bounds);
    }
    // Panel3 lies over Panel1: its bottom edge meets the grid's top at 265.
    EXPECT_EQ(form->Panel3->Top() + form->Panel3->Height(), 33 + 232);
}

TEST_F(FrameTest, ShadowedTitleIsYellowUnderBlack) {
    // Black text with its yellow copy 2 pixels right and up: both colours show in the heading.
    int black = CountColour(464, 33 + 14, 150, 36, gfx::clBlack);
    int yellow = CountColour(464, 33 + 14, 150, 36, gfx::clYellow);
    EXPECT_GT(black, 200);
    EXPECT_GT(yellow, 100);
    // Nothing yellow between the callsign field's frame (ending at 297) and the heading.
    EXPECT_EQ(CountColour(300, 33 + 14, 160, 36, gfx::clYellow), 0);
}

// Closing while a station is being edited drops the change without asking.
TEST_F(FrameTest, ClosingDuringAnEditDropsIt) {
    Click(*form->DBEdit2, 5, 5);
    Type("X");
    Key(platform::VK_TAB);  // leaving the field writes its text into the record
    ASSERT_EQ(form->Table1->State(), station::TDataSetState::dsEdit);
    ASSERT_TRUE(form->Table1->Modified());
    backend.request_close(Window());
    Run();
    EXPECT_TRUE(app->Terminated());
    app.reset();  // the program's ending: the window and its table go
    auto table = engine::Table::open(dir.path() / "stacje" / "sp.dbf");
    EXPECT_EQ(table.read(1).get(1), std::nullopt);
    EXPECT_NO_THROW(table.lock_record(1));  // the edit's lock went with the window
}

// The whole window against a reviewed picture. ETERSPIS_UPDATE_REFERENCE=1 writes it anew.
TEST_F(FrameTest, WholeWindowMatchesTheReviewedPicture) {
    const auto& frame = Frame();
    auto reference = std::filesystem::path(ETERSPIS_SOURCE_DIR) / "tests/window/main_window.png";
    if (std::getenv("ETERSPIS_UPDATE_REFERENCE")) gfx::save_png(frame.view(), reference);
    gfx::save_png(frame.view(),
                  std::filesystem::path(ETERSPIS_BINARY_DIR) / "main_window.actual.png");
    gfx::Image actual(frame.width, frame.height);
    actual.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    auto difference = gfx::compare_images(gfx::load_png(reference), actual, 48);
    EXPECT_TRUE(difference.same_size);
    // A little room for glyph rasterisation; a moved control differs in thousands of pixels.
    EXPECT_LT(difference.differing_pixels, 200)
        << "first at " << difference.first_x << "," << difference.first_y;
}

}  // namespace
}  // namespace window::testing

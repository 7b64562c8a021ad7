#include "ui/bevel.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/speed_button.h"
#include "window_fixture.h"

namespace window::testing {
namespace {

class InfoPanelTest : public WindowTest {
  protected:
    void SetUp() override { Start({{"SP9ABC"}, {"SQ5XYZ"}}); }
    void Info() { Click(*form->SpeedButton2, 20, 13); }
    void HideByPanelSurface() { Click(*form->Panel6, 3, 50); }
    bool Shown() const { return form->Panel6->Visible(); }
    // The blue thanks on the panel.
    int PanelPixels() { return CountColour(272, 33, 177, 105, gfx::clBlue); }
};

TEST_F(InfoPanelTest, InfoButtonTogglesThePanel) {
    EXPECT_FALSE(Shown());
    EXPECT_EQ(PanelPixels(), 0);
    Info();
    EXPECT_TRUE(Shown());
    EXPECT_GT(PanelPixels(), 100);
    Info();
    EXPECT_FALSE(Shown());
}

// Hidden by anything but the Info button, the panel stays hidden on the next Info click: the
// flag still says shown, so that click only turns it off.
// The labels keep the design's sizes: the thanks fits its one line, the credits size to their
// captions.
TEST_F(InfoPanelTest, LabelsKeepTheDesignsPlaces) {
    EXPECT_EQ(form->Label9->BoundsRect(), (gfx::Rect{17, 9, 145, 13}));
    EXPECT_EQ(form->Label11->BoundsRect(), (gfx::Rect{30, 42, 127, 13}));
    EXPECT_EQ(form->Label10->Left(), 63);
    EXPECT_EQ(form->Label12->Top(), 70);
}

TEST_F(InfoPanelTest, HiddenButShownStateNeedsTwoInfoClicks) {
    Info();
    HideByPanelSurface();
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(form->InfoShownForTesting());
    Info();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(form->InfoShownForTesting());
    Info();
    EXPECT_TRUE(Shown());
}

// Moving to another station changes the callsign field's text, which hides the panel.
TEST_F(InfoPanelTest, ASearchThatChangesTheStationHidesIt) {
    Info();
    backend.type_text(Window(), "sq5xyz");
    Key(platform::VK_RETURN);
    EXPECT_EQ(form->Table1->FieldValues("ZNAK"), "SQ5XYZ");
    EXPECT_FALSE(Shown());
    Info();
    EXPECT_FALSE(Shown());
    // Finding the station already shown changes no text and leaves the panel alone.
    Info();
    Key(platform::VK_RETURN);
    EXPECT_TRUE(Shown());
}

TEST_F(InfoPanelTest, ClickOnTheClientPanelHidesIt) {
    Info();
    Click(*form->Panel1, 400, 130);
    EXPECT_FALSE(Shown());
    Info();
    EXPECT_FALSE(Shown());
}

TEST_F(InfoPanelTest, LabelsAndTheFrameCatchTheirClicks) {
    Info();
    Click(*form->Label9, 5, 5);
    EXPECT_TRUE(Shown());
    Click(*form->Label11, 5, 5);
    EXPECT_TRUE(Shown());
    Click(*form->Bevel1, 2, 2);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(opened_pages.empty());
}

TEST_F(InfoPanelTest, CreditLabelsOpenTheirPagesAndKeepThePanel) {
    Info();
    Click(*form->Label10, 5, 5);
    Click(*form->Label12, 5, 5);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(form->InfoShownForTesting());
    ASSERT_EQ(opened_pages.size(), 2u);
    EXPECT_TRUE(opened_pages[0].starts_with("http://")) << opened_pages[0];
    EXPECT_TRUE(opened_pages[0].ends_with("/BAZODAWCA/")) << opened_pages[0];
    // The author's page is a bare host: no path, no trailing slash.
    EXPECT_TRUE(opened_pages[1].starts_with("http://")) << opened_pages[1];
    EXPECT_EQ(opened_pages[1].find('/', 7), std::string::npos) << opened_pages[1];
    EXPECT_EQ(form->Label10->Cursor(), ui::crHandPoint);
    EXPECT_EQ(form->Label12->Cursor(), ui::crHandPoint);
}

TEST_F(InfoPanelTest, CloseButtonHidesThePanelThenEndsTheProgram) {
    Info();
    Click(*form->SpeedButton3, 20, 13);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(app->Terminated());
}

TEST_F(InfoPanelTest, HidingAnAlreadyHiddenPanelChangesNothing) {
    form->HideInfoPanel();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(form->InfoShownForTesting());
    Info();
    EXPECT_TRUE(Shown());
}

}  // namespace
}  // namespace window::testing

// Hints: shown after the pointer rests on a control with a hint and ShowHint, hidden after a
// while, when the pointer leaves or a button is pressed.

#include "tests/ui/ui_fixture.h"
#include "ui/panel.h"
#include "ui/speed_button.h"

namespace {

using std::chrono::milliseconds;
using ui_test::UiFixture;

class Hints : public UiFixture {
  public:
    Hints() {
        bar = Add<ui::TPanel>(form, 0, 0, 300, 33);
        first = Add<ui::TSpeedButton>(bar, 3, 3, 30, 27);
        first->SetHint("Pierwszy record");
        next = Add<ui::TSpeedButton>(bar, 33, 3, 30, 27);
        next->SetHint("Następny record|Moves to the next station");
        silent = Add<ui::TSpeedButton>(bar, 63, 3, 30, 27);
        bar->SetShowHint(true);
    }
    void Rest(int x, int y, int ms) {
        backend.mouse_move(Win(), x, y);
        Run();
        backend.advance_clock(milliseconds(ms));
        Run();
    }
    std::string Shown() const { return app.ShownHint().value_or("(none)"); }

    ui::TPanel* bar;
    ui::TSpeedButton *first, *next, *silent;
};

TEST_F(Hints, AppearAfterThePauseAndGoAfterTheHidePause) {
    Show();
    Rest(10, 10, 499);
    EXPECT_EQ(Shown(), "(none)");
    backend.advance_clock(milliseconds(1));
    Run();
    EXPECT_EQ(Shown(), "Pierwszy record");
    backend.advance_clock(milliseconds(app.HintHidePause));
    Run();
    EXPECT_EQ(Shown(), "(none)");
    // Resting on: it does not come back until the pointer has left.
    backend.mouse_move(Win(), 12, 12);
    backend.advance_clock(milliseconds(1000));
    Run();
    EXPECT_EQ(Shown(), "(none)");
}

TEST_F(Hints, HintIsAYellowFramedPopupBelowThePointer) {
    Show();
    const gfx::Point origin = backend.client_origin(Win());
    Rest(10, 10, 500);
    const platform::WindowId popup = app.HintWindowHandle();
    ASSERT_NE(popup, platform::kNoWindow);
    EXPECT_TRUE(backend.visible(popup));
    EXPECT_NE(backend.focused_window(), popup);  // it never takes the keyboard
    const gfx::Point at = backend.position(popup);
    EXPECT_EQ(at.x, origin.x + 10);
    EXPECT_GT(at.y, origin.y + 10);
    EXPECT_LT(at.y, origin.y + 40);
    const gfx::Image* frame = backend.last_frame(popup);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->at(0, 0), gfx::clWindowFrame);
    EXPECT_EQ(frame->at(frame->width - 1, frame->height - 1), gfx::clWindowFrame);
    EXPECT_EQ(frame->at(1, 1), gfx::clInfoBk);
    EXPECT_GE(frame->width, gfx::text_width(ui::TFont{}, "Pierwszy record"));
}

TEST_F(Hints, ShortPartOfTheHintIsShownAndLeavingOrPressingHidesIt) {
    Show();
    Rest(40, 10, 500);
    EXPECT_EQ(Shown(), "Następny record");
    Rest(200, 20, 0);  // onto the bare bar, which has no hint
    EXPECT_EQ(Shown(), "(none)");
    Rest(10, 10, 500);
    EXPECT_EQ(Shown(), "Pierwszy record");
    backend.mouse_down(Win(), 10, 10);
    Run();
    EXPECT_EQ(Shown(), "(none)");
    backend.mouse_up(Win(), 10, 10);
    Run();
}

// A disabled control lets clicks through to its parent, but its hint still shows.
TEST_F(Hints, DisabledControlsShowTheirHintToo) {
    Show();
    first->SetEnabled(false);
    Rest(10, 10, 500);
    EXPECT_EQ(Shown(), "Pierwszy record");
    bar->SetEnabled(false);
    Rest(40, 10, 500);
    EXPECT_EQ(Shown(), "Następny record");
}

TEST_F(Hints, ShowHintOffOrAControlWithoutHintShowsNothing) {
    Show();
    Rest(70, 10, 1000);
    EXPECT_EQ(Shown(), "(none)");
    first->SetShowHint(false);  // no longer the parent's setting
    Rest(10, 10, 1000);
    EXPECT_EQ(Shown(), "(none)");
    first->SetParentShowHint(true);
    bar->SetShowHint(false);
    Rest(40, 10, 0);
    Rest(10, 10, 1000);
    EXPECT_EQ(Shown(), "(none)");
    bar->SetShowHint(true);
    app.SetShowHint(false);
    Rest(40, 10, 1000);
    EXPECT_EQ(Shown(), "(none)");
}

}  // namespace

// Mouse routing: labels and bevels catch the clicks that land on them, a panel's bare surface
// raises its own click, a speed button clicks only when released over it, pointer shapes follow
// the control under the pointer.

#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/bevel.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/speed_button.h"

namespace {

using ui_test::UiFixture;

class Clicks : public UiFixture {
  public:
    // An info panel as the window has it: a bevel, a plain label and a clickable label on it.
    Clicks() {
        panel = Add<ui::TPanel>(form, 100, 50, 177, 105);
        panel->OnClick = [this](ui::TObject*) { log += "panel;"; };
        bevel = Add<ui::TBevel>(panel, 8, 64, 161, 33);
        plain = Add<ui::TLabel>(panel, 30, 42, 127, 13);
        plain->SetCaption("za udostępnienie bazy");
        link = Add<ui::TLabel>(panel, 63, 25, 80, 16);
        link->SetCaption("BAZODAWCA");
        link->SetCursor(ui::crHandPoint);
        link->OnClick = [this](ui::TObject*) { log += "link;"; };
        button = Add<ui::TSpeedButton>(form, 10, 10, 80, 27);
        button->OnClick = [this](ui::TObject*) { log += "button;"; };
    }
    // Form coordinates of a point inside a control.
    gfx::Point At(const ui::TControl* c, int dx = 3, int dy = 3) const {
        return c->ClientToForm({dx, dy});
    }

    ui::TPanel* panel;
    ui::TBevel* bevel;
    ui::TLabel *plain, *link;
    ui::TSpeedButton* button;
    std::string log;
};

TEST_F(Clicks, LabelsAndBevelsCatchClicksSoOnlyTheBareSurfaceReachesThePanel) {
    Show();
    for (const ui::TControl* c :
         {static_cast<const ui::TControl*>(plain), static_cast<const ui::TControl*>(bevel)}) {
        Click(At(c).x, At(c).y);
    }
    EXPECT_EQ(log, "");
    Click(At(link).x, At(link).y);
    EXPECT_EQ(log, "link;");
    Click(At(panel, 170, 5).x, At(panel, 170, 5).y);
    EXPECT_EQ(log, "link;panel;");
}

TEST_F(Clicks, SpeedButtonClicksOnlyWhenReleasedOverIt) {
    struct Case {
        const char* what;
        std::vector<gfx::Point> path;  // pressed at the first point, released at the last
        bool clicks;
    };
    const Case cases[] = {
        {"press and release on it", {{20, 20}, {30, 25}}, true},
        {"released off it", {{20, 20}, {200, 200}}, false},
        {"dragged off and back", {{20, 20}, {200, 200}, {40, 20}}, true},
        {"pressed elsewhere, released on it", {{200, 200}, {20, 20}}, false},
    };
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        backend.mouse_move(Win(), c.path.front().x, c.path.front().y);
        backend.mouse_down(Win(), c.path.front().x, c.path.front().y);
        for (std::size_t i = 1; i < c.path.size(); ++i)
            backend.mouse_move(Win(), c.path[i].x, c.path[i].y, {.left = true});
        backend.mouse_up(Win(), c.path.back().x, c.path.back().y);
        Run();
        EXPECT_EQ(log, c.clicks ? "button;" : "");
        EXPECT_FALSE(button->IsPressed());
    }
}

TEST_F(Clicks, HeldButtonKnowsWhetherThePointerIsOverIt) {
    Show();
    backend.mouse_down(Win(), 20, 20);
    Run();
    EXPECT_TRUE(button->IsHeldDown());
    backend.mouse_move(Win(), 200, 200, {.left = true});
    Run();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_FALSE(button->IsHeldDown());
    backend.mouse_up(Win(), 200, 200);
    Run();
}

TEST_F(Clicks, ADoubleClickOnASpeedButtonIsTwoClicks) {
    Show();
    backend.mouse_down(Win(), 20, 20);
    backend.mouse_up(Win(), 20, 20);
    backend.mouse_down(Win(), 20, 20, platform::MouseButton::Left, {}, 2);
    backend.mouse_up(Win(), 20, 20);
    Run();
    EXPECT_EQ(log, "button;button;");
}

TEST_F(Clicks, ADisabledSpeedButtonDoesNothing) {
    button->SetEnabled(false);
    Show();
    Click(20, 20);
    EXPECT_EQ(log, "");
}

TEST_F(Clicks, AutoRepeatClicksAfterTheDelayThenAtTheIntervalWhileHeldOverTheButton) {
    button->SetAutoRepeat(true);
    int clicks = 0;
    button->OnClick = [&](ui::TObject*) { ++clicks; };
    Show();
    auto wait = [&](int ms) {
        backend.advance_clock(std::chrono::milliseconds(ms));
        Run();
    };
    backend.mouse_down(Win(), 20, 20);
    Run();
    wait(399);
    EXPECT_EQ(clicks, 0);  // a click shorter than the delay clicks once, on release
    wait(1);
    EXPECT_EQ(clicks, 1);
    wait(100);
    EXPECT_EQ(clicks, 2);
    backend.mouse_move(Win(), 200, 200, {.left = true});
    wait(100);
    wait(100);
    EXPECT_EQ(clicks, 2);  // off the button: the timer runs on, nothing happens
    backend.mouse_move(Win(), 20, 20, {.left = true});
    wait(100);
    EXPECT_EQ(clicks, 3);
    backend.mouse_up(Win(), 20, 20);
    Run();
    EXPECT_EQ(clicks, 4);  // the ordinary click on release
    wait(1000);
    EXPECT_EQ(clicks, 4);
}

TEST_F(Clicks, AnErrorWhileRepeatingStopsTheRepeatBeforeItIsReported) {
    button->SetAutoRepeat(true);
    int clicks = 0;
    bool repeating_when_reported = true;
    button->OnClick = [&](ui::TObject*) {
        if (++clicks == 2) throw std::runtime_error("Table1: Cannot move");
    };
    app.OnInputExhausted = [&] {
        if (!app.ModalForm()) return;
        // While the report is open, time passes: a running repeat would click again.
        backend.advance_clock(std::chrono::milliseconds(500));
        repeating_when_reported = button->IsPressed();
        backend.press_key(backend.focused_window(), platform::VK_RETURN);
    };
    Show();
    backend.mouse_down(Win(), 20, 20);
    Run();
    for (int step : {400, 100, 100, 100}) {
        backend.advance_clock(std::chrono::milliseconds(step));
        Run();
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(repeating_when_reported);
}

TEST_F(Clicks, PointerShapeFollowsTheControlUnderIt) {
    auto* edit = Add<ui::TEdit>(form, 10, 200, 100, 21);
    Show();
    backend.mouse_move(Win(), At(link).x, At(link).y);
    Run();
    EXPECT_EQ(backend.cursor(), platform::CursorShape::HandPoint);
    backend.mouse_move(Win(), At(edit).x, At(edit).y);
    Run();
    EXPECT_EQ(backend.cursor(), platform::CursorShape::IBeam);
    backend.mouse_move(Win(), At(plain).x, At(plain).y);
    Run();
    EXPECT_EQ(backend.cursor(), platform::CursorShape::Arrow);
}

}  // namespace

// Keyboard focus: Tab order depth first through containers, wrapping, passing over hidden and
// disabled controls; Ctrl+Tab and Alt+Tab leave the focus alone; a control may keep Tab, and
// Ctrl+Tab then leaves it.

#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/edit.h"
#include "ui/panel.h"

namespace {

using ui_test::UiFixture;

// A focusable control that takes no typed characters and keeps Tab, like a grid.
class TabKeeper : public ui::TWinControl {
  public:
    explicit TabKeeper(ui::TComponent* owner) : ui::TWinControl(owner) { SetTabStop(true); }
    bool WantsTab() const override { return true; }
    int tabs_seen = 0;

  protected:
    void DefaultKeyDown(std::uint16_t key, ui::TShiftState) override {
        if (key == platform::VK_TAB) ++tabs_seen;
    }
};

class TabOrder : public UiFixture {
  protected:
    // The form's design, created in an order that differs from the tab order:
    //   form: right (TabOrder 1) { c (0) }, left (TabOrder 0) { b (1), a (0) }, d (2)
    TabOrder() {
        right = Add<ui::TPanel>(form, 200, 0, 200, 100);
        left = Add<ui::TPanel>(form, 0, 0, 200, 100);
        d = Add<ui::TEdit>(form, 10, 200, 100, 21);
        c = Add<ui::TEdit>(right, 10, 10, 100, 21);
        b = Add<ui::TEdit>(left, 10, 40, 100, 21);
        a = Add<ui::TEdit>(left, 10, 10, 100, 21);
        left->SetTabOrder(0);
        right->SetTabOrder(1);
        d->SetTabOrder(2);
        a->SetTabOrder(0);
        b->SetTabOrder(1);
        for (auto [edit, name] : {std::pair{a, "a"}, {b, "b"}, {c, "c"}, {d, "d"}})
            edit->SetName(name);
    }

    std::string FocusedName() const {
        return form->ActiveControl() ? form->ActiveControl()->Name() : "(none)";
    }

    ui::TPanel *left, *right;
    ui::TEdit *a, *b, *c, *d;
};

TEST_F(TabOrder, TabAndShiftTabWalkContainersDepthFirstAndWrapAround) {
    struct Step {
        platform::KeyModifiers mods;
        std::string expected;
    };
    const Step steps[] = {
        {{}, "b"},     {{}, "c"},     {{}, "d"},     {{}, "a"},  // wraps to the first
        {kShift, "d"}, {kShift, "c"}, {kShift, "b"}, {kShift, "a"}, {kShift, "d"},
    };
    form->SetActiveControl(a);
    Show();
    ASSERT_EQ(FocusedName(), "a");
    for (const auto& s : steps) {
        Key(platform::VK_TAB, s.mods);
        EXPECT_EQ(FocusedName(), s.expected);
    }
}

TEST_F(TabOrder, HiddenAndDisabledControlsAndContainersArePassedOver) {
    form->SetActiveControl(a);
    Show();
    b->Hide();
    right->SetEnabled(false);  // takes c with it
    Key(platform::VK_TAB);
    EXPECT_EQ(FocusedName(), "d");
    Key(platform::VK_TAB);
    EXPECT_EQ(FocusedName(), "a");
    b->Show();
    right->SetEnabled(true);
    d->SetEnabled(false);
    Key(platform::VK_TAB, kShift);
    EXPECT_EQ(FocusedName(), "c");
    left->Hide();
    Key(platform::VK_TAB);
    EXPECT_EQ(FocusedName(), "c");  // the only one left: Tab comes back to it
}

TEST_F(TabOrder, CtrlTabAndAltTabDoNotMoveTheFocus) {
    form->SetActiveControl(b);
    Show();
    Key(platform::VK_TAB, kCtrl);
    Key(platform::VK_TAB, kAlt);
    Key(platform::VK_TAB, kCtrlShift);
    EXPECT_EQ(FocusedName(), "b");
}

TEST_F(TabOrder, AControlThatKeepsTabIsNeverLeftByTab) {
    auto* keeper = Add<TabKeeper>(form, 0, 250, 50, 20);
    keeper->SetTabOrder(0);
    form->SetActiveControl(keeper);
    Show();
    Key(platform::VK_TAB);
    Key(platform::VK_TAB, kShift);
    EXPECT_EQ(form->ActiveControl(), keeper);
    EXPECT_EQ(keeper->tabs_seen, 2);
    // The mouse can take the focus out.
    Click(a->ClientToForm({5, 5}).x, a->ClientToForm({5, 5}).y);
    EXPECT_EQ(FocusedName(), "a");
}

// The keyboard alone can leave a control that keeps Tab: Ctrl+Tab and Ctrl+Shift+Tab walk the
// tab order from it, and the control never sees them.
TEST_F(TabOrder, CtrlTabLeavesAControlThatKeepsTab) {
    auto* keeper = Add<TabKeeper>(form, 0, 250, 50, 20);
    keeper->SetName("keeper");
    keeper->SetTabOrder(2);  // between c (in the right panel) and d
    struct Step {
        platform::KeyModifiers mods;
        const char* expected;
    };
    const Step steps[] = {
        {kCtrl, "d"},        // from the keeper, forwards
        {kShift, "keeper"},  // back into it with Shift+Tab
        {kCtrlShift, "c"},   // from the keeper, backwards
        {{}, "keeper"},
    };
    form->SetActiveControl(keeper);
    Show();
    for (const auto& s : steps) {
        Key(platform::VK_TAB, s.mods);
        EXPECT_EQ(FocusedName(), s.expected);
    }
    EXPECT_EQ(keeper->tabs_seen, 0);
}

TEST_F(TabOrder, TabOrderMovesAControlAmongItsSiblings) {
    EXPECT_EQ(a->TabOrder(), 0);
    EXPECT_EQ(b->TabOrder(), 1);
    b->SetTabOrder(0);
    EXPECT_EQ(a->TabOrder(), 1);
    b->SetTabOrder(99);  // past the end: last
    EXPECT_EQ(b->TabOrder(), 1);
    EXPECT_EQ(a->TabOrder(), 0);
}

TEST_F(TabOrder, DestroyingAContainerLetsGoOfTheFocusedControlInsideIt) {
    form->SetActiveControl(b);
    Show();
    delete left;  // a and b stay (the form owns them) but are no longer on the form
    EXPECT_EQ(form->ActiveControl(), nullptr);
    delete b;
    Key(platform::VK_TAB);
    EXPECT_EQ(FocusedName(), "c");
    Type("x");
    EXPECT_EQ(c->Text(), "x");
}

TEST_F(TabOrder, ExitAndEnterEventsFollowTheFocusAndARefusedExitKeepsIt) {
    std::string log;
    for (ui::TEdit* e : {a, b}) {
        e->OnEnter = [&log](ui::TObject* s) { log += "+" + static_cast<ui::TEdit*>(s)->Name(); };
        e->OnExit = [&log](ui::TObject* s) { log += "-" + static_cast<ui::TEdit*>(s)->Name(); };
    }
    form->SetActiveControl(a);
    Show();
    Key(platform::VK_TAB);
    EXPECT_EQ(log, "+a-a+b");
    b->OnExit = [](ui::TObject*) { throw std::runtime_error("Field value required"); };
    app.OnInputExhausted = [&] {
        if (app.ModalForm()) backend.press_key(backend.focused_window(), platform::VK_RETURN);
    };
    Key(platform::VK_TAB);
    EXPECT_EQ(FocusedName(), "b");
}

}  // namespace

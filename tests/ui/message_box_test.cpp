// The modal message box: Enter takes the default button, Esc and the close box the cancel
// button, the owner takes no input meanwhile and gets the focus back.

#include <functional>
#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/button.h"
#include "ui/message_box.h"
#include "ui/speed_button.h"

namespace {

using ui_test::UiFixture;

// Fixture: a speed button on the form opens a question box from its click handler, and the
// application's OnInputExhausted hook answers that box once per Ask, first recording what the
// tests check after it closes.
class MessageBoxes : public UiFixture {
  public:
    MessageBoxes() {
        trigger = Add<ui::TSpeedButton>(form, 10, 10, 80, 25);
        // MessageBox runs its own modal loop, so result is assigned only when the box has closed;
        // buttons is read at click time, so a test may change it any time before Ask.
        trigger->OnClick = [this](ui::TObject*) {
            result = ui::MessageBox(
                app, {"Confirm", "Delete record?", ui::MessageIcon::Question, buttons});
        };
        // The hook runs when queued input has run out; while a box is modal that is the point
        // where the test can act on it, since the modal loop has not returned yet.
        app.OnInputExhausted = [this] {
            auto* box = dynamic_cast<ui::TMessageForm*>(app.ModalForm());
            // Returns when no message form is modal, or when this Ask's action has already run, so
            // keys the action queued do not start it again while the box is still open.
            if (!box || acted) return;
            acted = true;
            seen = box;
            // Owner, position and size are read here because the checks made after Ask run once
            // the box has closed.
            owner_while_open = backend.modal_owner(box->Handle());
            box_position = backend.position(box->Handle());
            box_size = backend.client_size(box->Handle());
            action(*box);
        };
    }
    // Opens the box from the form and lets `act` answer it.
    ui::TModalResult Ask(std::function<void(ui::TMessageForm&)> act) {
        // Reset on each call so one fixture can ask repeatedly, as the table-driven tests do; left
        // true, acted would make the hook skip every box after the first.
        action = std::move(act);
        acted = false;
        result = ui::mrNone;
        // (20, 20) lands on the trigger at (10, 10) with size 80 x 25; the tests rely on Click
        // coming back only after the modal loop has ended, so result then holds the answer.
        Click(20, 20);
        return result;
    }
    // Presses a key in the window that has the keyboard: the box while it is open.
    void BoxKey(platform::VirtualKey key, platform::KeyModifiers mods = {}) {
        // Keys go to whichever window the backend has focused, not to the box's handle, so a key
        // answers the box only if the focus really is on it.
        backend.press_key(backend.focused_window(), key, mods);
    }
    void ClickButton(ui::TMessageForm& box, int index) {
        // at() throws std::out_of_range for an index past the box's buttons; the click lands 5 px
        // inside the button's top-left corner, in the box's client coordinates.
        const ui::TButton* b = box.Buttons().at(index);
        backend.click(box.Handle(), b->Left() + 5, b->Top() + 5);
    }

    ui::TSpeedButton* trigger;
    // Read by the trigger's handler at click time, so a test sets it before Ask.
    ui::MessageButtons buttons = ui::MessageButtons::OkCancel;
    std::function<void(ui::TMessageForm&)> action;
    // Shared by Ask, which clears it, and the hook, which sets it once the current box has been
    // handed to action.
    bool acted = false;
    ui::TModalResult result = ui::mrNone;
    ui::TMessageForm* seen = nullptr;
    // Stays kNoWindow until the hook has seen a box.
    platform::WindowId owner_while_open = platform::kNoWindow;
    gfx::Point box_position;
    gfx::Size box_size;
};

TEST_F(MessageBoxes, ConfirmBoxAnswersByKeyMouseAndCloseBox) {
    struct Case {
        const char* what;
        std::function<void(MessageBoxes&, ui::TMessageForm&)> act;
        ui::TModalResult expected;
    };
    // OK is the default and starts focused, so Tab moves the focus to Cancel, and Enter or Space
    // then press Cancel instead of taking the default.
    const Case cases[] = {
        {"Enter", [](MessageBoxes& t, ui::TMessageForm&) { t.BoxKey(platform::VK_RETURN); },
         ui::mrOk},
        {"Esc", [](MessageBoxes& t, ui::TMessageForm&) { t.BoxKey(platform::VK_ESCAPE); },
         ui::mrCancel},
        {"close box",
         [](MessageBoxes& t, ui::TMessageForm& box) { t.backend.request_close(box.Handle()); },
         ui::mrCancel},
        {"Tab then Enter",
         [](MessageBoxes& t, ui::TMessageForm&) {
             t.BoxKey(platform::VK_TAB);
             t.BoxKey(platform::VK_RETURN);
         },
         ui::mrCancel},
        {"Tab then Space",
         [](MessageBoxes& t, ui::TMessageForm&) {
             t.BoxKey(platform::VK_TAB);
             t.BoxKey(platform::VK_SPACE);
         },
         ui::mrCancel},
        {"click OK", [](MessageBoxes& t, ui::TMessageForm& box) { t.ClickButton(box, 0); },
         ui::mrOk},
        {"click Cancel", [](MessageBoxes& t, ui::TMessageForm& box) { t.ClickButton(box, 1); },
         ui::mrCancel},
    };
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lambda captures c by reference; it runs only inside Ask, while c is still alive.
        EXPECT_EQ(Ask([&](ui::TMessageForm& box) { c.act(*this, box); }), c.expected);
        EXPECT_EQ(app.ModalForm(), nullptr);
        EXPECT_EQ(backend.focused_window(), Win());  // the owner has the keyboard again
    }
}

TEST_F(MessageBoxes, ShowsCaptionTextIconAndButtonsCentredOnTheDesktopOverItsOwner) {
    Show();
    std::vector<std::string> captions;
    Ask([&](ui::TMessageForm& box) {
        EXPECT_EQ(box.Caption(), "Confirm");
        EXPECT_EQ(box.Text(), "Delete record?");
        EXPECT_EQ(box.Icon(), ui::MessageIcon::Question);
        // Captions are copied while the box is open and compared only after Ask has returned.
        for (auto* b : box.Buttons()) captions.push_back(b->Caption());
        EXPECT_TRUE(box.Buttons()[0]->Focused());
        BoxKey(platform::VK_ESCAPE);
    });
    EXPECT_EQ(captions, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(owner_while_open, Win());
    const gfx::Rect desk = backend.desktop_bounds();
    // Integer division: a 1024 px wide desktop and a 300 px wide box would give x = 362. The
    // desktop's bounds, not the owner's, set the centre.
    EXPECT_EQ(box_position.x, (desk.width - box_size.width) / 2);
    EXPECT_EQ(box_position.y, (desk.height - box_size.height) / 2);
}

// With no Cancel button, Esc and the close box fall back on the only button, so both give mrOk.
TEST_F(MessageBoxes, OkOnlyBoxTakesEscAndCloseBoxAsOk) {
    buttons = ui::MessageButtons::Ok;
    Show();
    EXPECT_EQ(Ask([&](ui::TMessageForm&) { BoxKey(platform::VK_ESCAPE); }), ui::mrOk);
    EXPECT_EQ(Ask([&](ui::TMessageForm& box) { backend.request_close(box.Handle()); }), ui::mrOk);
}

TEST_F(MessageBoxes, TheOwnerTakesNoInputWhileTheBoxIsOpen) {
    int clicks = 0;
    auto* other = Add<ui::TSpeedButton>(form, 100, 10, 80, 25);
    other->OnClick = [&](ui::TObject*) { ++clicks; };
    Show();
    Ask([&](ui::TMessageForm&) {
        // (110, 20) is on other, at (100, 10) with size 80 x 25; this click and the close request
        // to the owner arrive while the box is modal, and both must be dropped.
        backend.click(Win(), 110, 20);
        backend.request_close(Win());
        BoxKey(platform::VK_RETURN);
    });
    EXPECT_EQ(clicks, 0);
    // The close request sent to the owner did not end the application.
    EXPECT_FALSE(app.Terminated());
    // Once the box has closed, the same click reaches other, so it was the box that blocked the
    // first one.
    Click(110, 20);
    EXPECT_EQ(clicks, 1);
}

// The window manager may give the focus to the window under the box (Alt+Tab, a click on its
// caption bar); that window takes no keys, so it passes the focus on and the keys answer the box.
TEST_F(MessageBoxes, TheOwnerGivenTheFocusPassesItToTheBox) {
    struct Case {
        const char* what;
        platform::VirtualKey key;
        ui::TModalResult expected;
    };
    const Case cases[] = {
        {"Enter", platform::VK_RETURN, ui::mrOk},
        {"Esc", platform::VK_ESCAPE, ui::mrCancel},
    };
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::WindowId focused_after = platform::kNoWindow;
        const ui::TModalResult answer = Ask([&](ui::TMessageForm& box) {
            // Gives the owner the focus as the window manager would; Run lets the owner handle
            // that and hand the focus on before it is checked.
            backend.activate(Win());
            Run();
            focused_after = backend.focused_window();
            EXPECT_EQ(focused_after, box.Handle());
            BoxKey(c.key);
        });
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(backend.focused_window(), Win());
    }
}

// A box opened over a box: both windows under it pass the focus to the innermost one.
TEST_F(MessageBoxes, EveryWindowUnderNestedBoxesPassesTheFocusToTheInnermost) {
    Show();
    std::vector<std::string> focused_after;  // the caption of the window with the focus
    ui::TModalResult inner = ui::mrNone;
    platform::WindowId outer = platform::kNoWindow;
    bool inner_seen = false;
    // Replaces the fixture's hook. The first call sees the outer "Confirm" box and opens "Inner"
    // from inside the hook; the inner modal loop runs the hook again, which then takes the second
    // branch.
    app.OnInputExhausted = [&] {
        auto* box = app.ModalForm();
        // outer is kNoWindow only on the first call, so the nested box is opened once.
        if (box && box->Caption() == "Confirm" && outer == platform::kNoWindow) {
            outer = box->Handle();
            inner = ui::MessageBox(
                app, {"Inner", "Sure?", ui::MessageIcon::Question, ui::MessageButtons::OkCancel});
            // Runs after the inner MessageBox has returned, so this Esc answers the outer box and
            // result becomes mrCancel.
            BoxKey(platform::VK_ESCAPE);  // then the outer box
        } else if (box && box->Caption() == "Inner" && !inner_seen) {
            inner_seen = true;
            // The form, then the outer box, each get the focus in turn; each is expected to pass
            // it on to "Inner".
            for (platform::WindowId under : {Win(), outer}) {
                backend.activate(under);
                Run();
                focused_after.push_back(backend.title(backend.focused_window()));
            }
            BoxKey(platform::VK_RETURN);
        }
    };
    Click(20, 20);
    EXPECT_EQ(inner, ui::mrOk);
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_EQ(focused_after, (std::vector<std::string>{"Inner", "Inner"}));
    EXPECT_EQ(backend.focused_window(), Win());
}

// The action does nothing, so the box is still open when input runs out; it then closes with the
// cancel result.
TEST_F(MessageBoxes, ABoxLeftWithoutAnswerWhenInputRunsOutGivesTheCancelResult) {
    Show();
    EXPECT_EQ(Ask([](ui::TMessageForm&) {}), ui::mrCancel);
}

}  // namespace

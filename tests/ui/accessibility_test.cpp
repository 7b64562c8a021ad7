// What the components tell a screen reader: an edit's text changes, caret and selection as the
// user edits, a shortcut menu and its items, a hint as a tool tip, and the requests a screen
// reader makes of them.

#include <chrono>
#include <string>
#include <vector>

#include "platform/accessibility_recorder.h"
#include "tests/ui/ui_fixture.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/popup_menu.h"
#include "ui/speed_button.h"

namespace {

using platform::AccessibleRequestEvent;
using platform::a11y::Request;
using platform::a11y::RequestKind;
using ui_test::UiFixture;

// Fixture for the accessibility tests: a form with a label captioned "&Name" and an edit. The
// label's focus control is the edit, and that is why the edit appears below as entry "Name". The
// constructor clears the recorder after Show, so the events from building and showing the form
// never reach a test.
class Accessibility : public UiFixture {
  public:
    Accessibility() {
        // The application was made before the recorder: it learns the root now.
        recorder.set_root(&app.AccessibleRoot());
        label = Add<ui::TLabel>(form, 10, 10, 60, 13);
        label->SetCaption("&Name");
        edit = Add<ui::TEdit>(form, 80, 10, 120, 21);
        label->SetFocusControl(edit);
        edit->SetTabStop(true);
        Show();
        recorder.clear();
    }
    // Returns the events recorded so far and empties the recorder. A bare call therefore discards
    // everything noted up to that point, and tests use that to drop the events of their setup
    // steps.
    std::vector<std::string> Events() { return recorder.take(); }
    // Sends the request the way the platform would, addressed only by the node's accessible id
    // with no window. It then runs the loop, so the request has been handled when Ask returns.
    void Ask(platform::a11y::Node& node, Request request) {
        backend.push_event(
            AccessibleRequestEvent{platform::kNoWindow, node.accessible_id(), std::move(request)});
        Run();
    }

    platform::a11y::Recorder recorder;
    ui::TLabel* label = nullptr;
    ui::TEdit* edit = nullptr;
};

TEST_F(Accessibility, AnEditTellsEveryChangeOfItsTextCaretAndSelection) {
    struct Case {
        const char* what;
        std::string text;            // the edit's text before, caret at its end
        std::function<void()> edit;  // what the user does
        std::vector<std::string> events;
        std::string after;
    };
    // Each case starts from its text with the caret at the end. The expected list must match
    // exactly and in order, so an extra or missing event fails the case.
    const Case cases[] = {
        {"typing",
         "AB",
         [&] { Type("c"); },
         {"insert entry \"Name\" 2 \"c\"", "caret entry \"Name\" 3"},
         "ABc"},
        {"Backspace",
         "ABC",
         [&] { Key(platform::VK_BACK); },
         {"remove entry \"Name\" 2 \"C\"", "caret entry \"Name\" 2"},
         "AB"},
        {"a word selected and typed over",
         "one two",
         [&] {
             // Ctrl+Shift+Left selects the word "two" back from the end (offsets 4..7). Events()
             // drops the caret and selection events of that step. What remains is the typing over:
             // "two" removed at 4, "x" inserted at 4, caret at 5, and the selection collapsed to
             // 5..5.
             Key(platform::VK_LEFT, kCtrlShift);
             Events();
             Type("x");
         },
         {"remove entry \"Name\" 4 \"two\"", "insert entry \"Name\" 4 \"x\"",
          "caret entry \"Name\" 5", "selection entry \"Name\" 5..5"},
         "one x"},
        {"Home moves only the caret",
         "AB",
         [&] { Key(platform::VK_HOME); },
         {"caret entry \"Name\" 0"},
         "AB"},
        {"Shift+Left selects",
         "AB",
         [&] { Key(platform::VK_LEFT, kShift); },
         {"caret entry \"Name\" 1", "selection entry \"Name\" 1..2"},
         "AB"},
        {"the program replaces the text",
         "old",
         [&] { edit->SetText("older"); },
         {"insert entry \"Name\" 3 \"er\"", "caret entry \"Name\" 0"},
         "older"},
        {"undo brings the text back",
         "AB",
         [&] {
             // The typing's events are dropped, so only the undo's own report is compared: "c"
             // removed at offset 2 and the caret back at 2.
             Type("c");
             Events();
             Key('Z', kCtrl);
         },
         {"remove entry \"Name\" 2 \"c\"", "caret entry \"Name\" 2"},
         "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetText(c.text);
        // The caret goes to the text's length, e.g. 2 for "AB", which is the offset at which
        // typing "c" is reported as inserted. The setup events are then dropped by Events() at the
        // end of this block.
        edit->SetSelStart(static_cast<int>(c.text.size()));
        edit->SetFocus();
        Events();
        c.edit();
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(edit->Text(), c.after);
    }
}

TEST_F(Accessibility, AnEditIsAnEntryNamedByItsLabel) {
    edit->SetText("abc");
    edit->SetFocus();
    // The caret is 0 after SetText. The mnemonic ampersand is gone from both the label's name and
    // the entry's name.
    EXPECT_EQ(platform::a11y::dump_tree(*form, {.states = true, .text = true}),
              "frame \"\" [active enabled visible showing]\n"
              "  label \"Name\" [enabled visible showing]\n"
              "  entry \"Name\" [enabled focusable focused visible showing editable single-line] "
              "text=\"abc\" caret=0 labelled-by=\"Name\"\n");
    // Making the edit read-only must swap the Editable state for ReadOnly, not add ReadOnly beside
    // it.
    edit->SetReadOnly(true);
    EXPECT_TRUE(edit->accessible_states().has(platform::a11y::State::ReadOnly));
    EXPECT_FALSE(edit->accessible_states().has(platform::a11y::State::Editable));
}

TEST_F(Accessibility, AScreenReaderChangesAnEditAsTheUserWould) {
    edit->SetCharCase(ui::ecUpperCase);
    edit->SetMaxLength(5);
    // A request passes the same filters as typing. "abcdefg" is upper-cased and then cut to
    // MaxLength 5, which gives "ABCDE".
    Ask(*edit, {RequestKind::SetText, 0, 0, "abcdefg"});
    EXPECT_EQ(edit->Text(), "ABCDE");  // upper case, and no longer than the user may type
    // The two numbers act as start and end offsets: removing offsets 1 and 2 from "ABCDE" leaves
    // "ADE". Read as start and length, it would have left "AE".
    Ask(*edit, {RequestKind::DeleteText, 1, 3});
    EXPECT_EQ(edit->Text(), "ADE");
    // The inserted "x" is upper-cased as well: "A" + "X" + "DE".
    Ask(*edit, {RequestKind::InsertText, 1, 0, "x"});
    EXPECT_EQ(edit->Text(), "AXDE");
    // The ends arrive as 3 then 1, yet the selection covers offsets 1..3 of "AXDE", i.e. "XD".
    Ask(*edit, {RequestKind::SetSelection, 3, 1});
    EXPECT_EQ(edit->SelText(), "XD");
    // A caret offset past the end is clamped to the text's length, 4.
    Ask(*edit, {RequestKind::SetCaret, 99});
    EXPECT_EQ(edit->SelStart(), 4);
    edit->SetReadOnly(true);
    // While the edit is read-only, a request to set the text leaves it unchanged.
    Ask(*edit, {RequestKind::SetText, 0, 0, "no"});
    EXPECT_EQ(edit->Text(), "AXDE");
}

// Opens a shortcut menu before each test: "Open" (enabled), a separator, and "Greyed" (disabled).
// Each item's handler appends to `chosen`, so a test can tell which handler ran.
class MenuAccessibility : public Accessibility {
  public:
    MenuAccessibility() {
        menu = new ui::TPopupMenu(form);
        menu->Items = {{"&Open", true, [this](ui::TObject*) { chosen.push_back("open"); }},
                       ui::kMenuSeparator,
                       {"&Greyed", false, [this](ui::TObject*) { chosen.push_back("grey"); }}};
        const gfx::Point origin = backend.client_origin(Win());
        // The point is the client origin plus (50, 60), i.e. 50 by 60 pixels into the form's
        // client area.
        menu->Popup({origin.x + 50, origin.y + 60}, form);
        Run();
    }
    ui::TPopupMenu* menu = nullptr;
    std::vector<std::string> chosen;
};

TEST_F(MenuAccessibility, AShortcutMenuIsAMenuOfItemsAndTheHighlightIsFocused) {
    ASSERT_NE(Menu(), nullptr);
    // The action key is the ampersand letter. The disabled item lacks "enabled" but is still
    // focusable, and the separator is neither focusable nor selectable.
    EXPECT_EQ(platform::a11y::dump_tree(*Menu(), {.states = true}),
              "menu \"\" [enabled visible showing]\n"
              "  menu item \"Open\" [enabled focusable visible showing selectable] "
              "action=click(o)\n"
              "  separator \"\" [visible showing]\n"
              "  menu item \"Greyed\" [focusable visible showing selectable] action=click(g)\n");
    Events();
    // The first Down highlights "Open". The second skips the separator and lands on "Greyed", so a
    // disabled item still gets the focus event.
    Key(platform::VK_DOWN);
    Key(platform::VK_DOWN);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"focus menu item \"Open\"", "focus menu item \"Greyed\""}));
}

TEST_F(MenuAccessibility, ItemsAreChosenThroughTheScreenReaderOnlyWhenEnabled) {
    ASSERT_NE(Menu(), nullptr);
    // Child indexes count the separator, so child 2 is "Greyed". Acting on it runs no handler.
    Ask(*Menu()->accessible_child(2), {RequestKind::DoAction});
    EXPECT_TRUE(chosen.empty());
    Ask(*Menu()->accessible_child(0), {RequestKind::DoAction});
    EXPECT_EQ(chosen, std::vector<std::string>{"open"});
    // Choosing an enabled item also closes the menu.
    EXPECT_EQ(Menu(), nullptr);
}

TEST_F(Accessibility, AHintIsAToolTipOfTheApplication) {
    // The button spans 250..310 by 10..35 of the client area, so the move to (260, 20) lands on
    // it.
    auto* button = Add<ui::TSpeedButton>(form, 250, 10, 60, 25);
    // Only the text before "|" is the short hint that shows as the tool tip.
    button->SetHint("Save the record|long help");
    button->SetShowHint(true);
    backend.mouse_move(Win(), 260, 20);
    Run();
    // One millisecond past HintPause is enough for the hint to show.
    backend.advance_clock(std::chrono::milliseconds(app.HintPause + 1));
    Run();
    ASSERT_EQ(app.ShownHint(), "Save the record");
    // The tool tip is a child of the application root, not of the frame. Its name is the button's
    // short hint.
    EXPECT_EQ(platform::a11y::dump_tree(app.AccessibleRoot(), {.extras = false}),
              "application \"Eterspis\"\n"
              "  frame \"\"\n"
              "    label \"Name\"\n"
              "    entry \"Name\"\n"
              "    push button \"Save the record\"\n"
              "  tool tip \"Save the record\"\n");
    // Showing the hint is announced as the application gaining a tool tip child, and it is the
    // last event recorded.
    EXPECT_EQ(Events().back(), "child-added application \"Eterspis\" tool tip \"Save the record\"");
}

}  // namespace

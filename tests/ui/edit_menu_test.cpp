// The shortcut menu of an edit: how it opens, which commands it offers, and what they do.

#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/edit.h"

namespace {

using ui_test::UiFixture;

class EditMenu : public UiFixture {
  public:
    // Two edits 40 pixels apart on the same form, so focus can be moved from one to the other.
    EditMenu() {
        edit = Add<ui::TEdit>(form, 10, 10, 150, 21);
        other = Add<ui::TEdit>(form, 10, 50, 150, 21);
        Show();
    }
    // A right click on the edit, at a point of its own.
    void RightClick(int x = 20, int y = 10) {
        // The point is converted to form coordinates before the backend clicks it.
        const gfx::Point p = edit->ClientToForm({x, y});
        backend.click(Win(), p.x, p.y, platform::MouseButton::Right);
        Run();
    }
    // Chooses a command of the open menu by its letter.
    void Choose(const char* letter) { Type(letter); }

    ui::TEdit* edit = nullptr;
    ui::TEdit* other = nullptr;
};

// Each command is offered only when it can act, as in every edit of the platform.
TEST_F(EditMenu, OffersTheCommandsThatCanAct) {
    // A menu reads as its items joined by '|', with '-' for a separator and '~' before an item
    // that is disabled.
    struct Case {
        const char* what;
        std::string text;
        int sel_start, sel_length;
        bool read_only;
        const char* clipboard;
        const char* menu;
    } cases[] = {
        {"empty, clipboard empty", "", 0, 0, false, "",
         "~Undo|-|~Cut|~Copy|~Paste|~Delete|-|~Select All"},
        {"empty, text on the clipboard", "", 0, 0, false, "x",
         "~Undo|-|~Cut|~Copy|Paste|~Delete|-|~Select All"},
        {"text, nothing selected", "SP9ABC", 2, 0, false, "",
         "~Undo|-|~Cut|~Copy|~Paste|~Delete|-|Select All"},
        {"part selected", "SP9ABC", 2, 2, false, "x", "~Undo|-|Cut|Copy|Paste|Delete|-|Select All"},
        {"all selected", "SP9ABC", 0, 6, false, "", "~Undo|-|Cut|Copy|~Paste|Delete|-|~Select All"},
        {"read-only, part selected", "SP9ABC", 2, 2, true, "x",
         "~Undo|-|~Cut|Copy|~Paste|~Delete|-|Select All"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetReadOnly(c.read_only);
        edit->SetText(c.text);
        edit->SetFocus();
        edit->SetSelStart(c.sel_start);
        edit->SetSelLength(c.sel_length);
        backend.set_clipboard_text(c.clipboard);
        RightClick();
        EXPECT_EQ(MenuText(), c.menu);
        // Escape closes the menu before the next case opens it again.
        Key(platform::VK_ESCAPE);
    }
    // Undo once something was typed, unless the edit is read-only.
    edit->SetReadOnly(false);
    // The clipboard still holds "x" from the last case, so Paste is enabled alongside the new
    // Undo.
    Key(platform::VK_END);
    Type("x");
    RightClick();
    EXPECT_EQ(MenuText(), "Undo|-|~Cut|~Copy|Paste|~Delete|-|Select All");
    Key(platform::VK_ESCAPE);
    // Read-only disables Undo even though there is something to undo.
    edit->SetReadOnly(true);
    RightClick();
    EXPECT_EQ(MenuText(), "~Undo|-|~Cut|~Copy|~Paste|~Delete|-|Select All");
}

TEST_F(EditMenu, CommandsActOnTheSelectionAndTheClipboard) {
    edit->SetText("SP9ABC");
    edit->SetFocus();
    struct Step {
        const char* what;
        int sel_start, sel_length;
        const char* command;  // the command's letter
        const char* text;
        const char* clipboard;
    } steps[] = {
        {"copy", 0, 3, "c", "SP9ABC", "SP9"},
        {"cut", 3, 3, "t", "SP9", "ABC"},
        {"paste over a selection", 0, 2, "p", "ABC9", "ABC"},
        {"undo takes the paste back", 4, 0, "u", "SP9", "ABC"},
        {"delete", 1, 1, "d", "S9", "ABC"},
        {"select all", 1, 0, "a", "S9", "ABC"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        edit->SetSelStart(s.sel_start);
        edit->SetSelLength(s.sel_length);
        RightClick();
        Choose(s.command);
        // Choosing a command closes the menu and leaves the focus in the edit.
        EXPECT_EQ(MenuText(), "(closed)");
        EXPECT_EQ(edit->Text(), s.text);
        EXPECT_EQ(backend.clipboard_text(), s.clipboard);
        EXPECT_TRUE(edit->Focused());
    }
    EXPECT_EQ(edit->SelText(), "S9");
}

TEST_F(EditMenu, OpensWhereClickedOrForTheKeysInTheEditsMiddle) {
    const gfx::Point origin = backend.client_origin(Win());
    other->SetFocus();
    Run();
    RightClick(30, 12);  // the press takes the focus first
    EXPECT_TRUE(edit->Focused());
    ASSERT_NE(Menu(), nullptr);
    const gfx::Point clicked = edit->ClientToForm({30, 12});
    // The menu opens at the click point in screen coordinates: the window's client origin plus the
    // point in the form.
    EXPECT_EQ(backend.position(Menu()->Handle()),
              (gfx::Point{origin.x + clicked.x, origin.y + clicked.y}));
    Key(platform::VK_ESCAPE);

    const gfx::Point middle = edit->ClientToForm({edit->Width() / 2, edit->Height() / 2});
    // The Apps key and Shift+F10 open the menu at the middle of the edit instead of the pointer.
    for (auto [key, mods] : {std::pair{platform::VK_APPS, platform::KeyModifiers{}},
                             std::pair{platform::VK_F10, kShift}}) {
        SCOPED_TRACE(key);
        Key(key, mods);
        ASSERT_NE(Menu(), nullptr);
        EXPECT_EQ(backend.position(Menu()->Handle()),
                  (gfx::Point{origin.x + middle.x, origin.y + middle.y}));
        Key(platform::VK_ESCAPE);
    }
    Key(platform::VK_F10);  // without Shift: no menu
    EXPECT_EQ(MenuText(), "(closed)");
}

TEST_F(EditMenu, ARefusedFocusOpensNoMenu) {
    other->SetFocus();
    Run();
    // The other edit throws when asked to let go of the focus, so focus cannot move to the clicked
    // edit.
    other->OnExit = [](ui::TObject*) { throw std::runtime_error("stay here"); };
    // Any modal form that shows up, such as the report of the exception, is dismissed with Return.
    app.OnInputExhausted = [this] {
        if (app.ModalForm()) backend.press_key(backend.focused_window(), platform::VK_RETURN);
    };
    RightClick();
    // The focus stayed where it was, and since the click could not take it, no menu opened.
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(MenuText(), "(closed)");
}

}  // namespace

// One-line editing: the editing state alone, then the edit control driven by keys, typed text
// and the mouse through the headless backend.

#include <string>
#include <vector>

#include "base/utf8.h"
#include "tests/ui/ui_fixture.h"
#include "ui/edit.h"
#include "ui/line_editor.h"

namespace {

using platform::KeyModifiers;
using ui_test::UiFixture;

// Each row puts the caret at from with no selection, makes one word move and expects the caret at
// to. In "one two  three", WordRight from 0 passes "one" and its blank and lands on 4; from 4 it
// passes "two" and both blanks to 9. WordLeft from 5, inside "two", goes back to that word's
// start, 4. From 0 in "  lead" only the leading blanks are passed (2), and on an empty text the
// caret stays at 0.
TEST(LineEditor, WordMovesSkipAWordAndTheBlanksAfterIt) {
    struct Case {
        std::u32string text;
        std::size_t from;
        ui::LineEditor::Move move;
        std::size_t to;
    };
    using M = ui::LineEditor::Move;
    const Case cases[] = {
        {U"one two  three", 0, M::WordRight, 4},
        {U"one two  three", 4, M::WordRight, 9},
        {U"one two  three", 9, M::WordRight, 14},
        {U"one two  three", 14, M::WordLeft, 9},
        {U"one two  three", 9, M::WordLeft, 4},
        {U"one two  three", 5, M::WordLeft, 4},
        {U"one two  three", 2, M::WordLeft, 0},
        {U"  lead", 0, M::WordRight, 2},
        {U"", 0, M::WordRight, 0},
    };
    // A fresh editor for each row, so no caret or selection carries over; the failure message
    // prints the row's text in UTF-8 and its start.
    for (const auto& c : cases) {
        ui::LineEditor e;
        e.set_text(c.text);
        e.set_caret(c.from, false);
        e.move(c.move, false);
        EXPECT_EQ(e.caret(), c.to) << base::utf8::encode(c.text) << " from " << c.from;
    }
}

// The second argument of insert is the limit in characters. "AB" with a limit of 4 has room for
// two of the four letters, so "ŻÓ" goes in and insert returns true; once the text is full it
// returns false. select(1, 2) covers the two characters "BŻ", so room becomes 4 - 4 + 2 = 2, "xy"
// replaces them and the "z" is dropped.
TEST(LineEditor, InsertKeepsTheLimitInCharactersAndUndoTakesBackTypingAsOneStep) {
    ui::LineEditor e;
    e.set_text(U"AB");
    e.set_caret(2, false);
    EXPECT_TRUE(e.insert(U"ŻÓŁW", 4));
    EXPECT_EQ(e.text(), U"ABŻÓ");
    EXPECT_FALSE(e.insert(U"X", 4));  // full
    e.select(1, 2);
    EXPECT_TRUE(e.insert(U"xyz", 4));  // the selection makes room for two
    EXPECT_EQ(e.text(), U"AxyÓ");

    e.set_text(U"ab");
    e.set_caret(2, false);
    // Each character is inserted on its own with a limit of 0, which here keeps all of them, and
    // with the third argument true; the undo below takes all three back at once.
    for (char32_t c : std::u32string(U"cde")) e.insert(std::u32string(1, c), 0, true);
    EXPECT_EQ(e.text(), U"abcde");
    EXPECT_TRUE(e.undo());
    EXPECT_EQ(e.text(), U"ab");
    EXPECT_TRUE(e.undo());  // a second undo redoes
    EXPECT_EQ(e.text(), U"abcde");
}

// At 2, inside "SP9ABC", the selection is the word plus the two blanks after it, 8 characters; at
// 10, inside the last word, there are no blanks after it, so only the word is selected.
TEST(LineEditor, DoubleClickSelectsTheWordWithItsTrailingBlanks) {
    ui::LineEditor e;
    e.set_text(U"SP9ABC  Kraków");
    e.select_word_at(2);
    EXPECT_EQ(e.selected_text(), U"SP9ABC  ");
    e.select_word_at(10);
    EXPECT_EQ(e.selected_text(), U"Kraków");
}

// One step of a script: a key (with modifiers) or typed text.
struct Op {
    // A key of 0 marks the step as typed text: the script loop tests key to choose between
    // press_key and type_text, so text is read only when key is 0.
    platform::VirtualKey key = 0;
    KeyModifiers mods{};
    std::string text;
};
// A key step, whose text stays empty.
Op K(platform::VirtualKey key, KeyModifiers mods = {}) {
    return {key, mods, {}};
}
// A text step, with key 0 and no modifiers.
Op T(std::string text) {
    return {0, {}, std::move(text)};
}

// Modifier sets for Shift, Ctrl and Ctrl+Shift, used by the key steps of the scripts.
constexpr KeyModifiers kS{.shift = true};
constexpr KeyModifiers kC{.ctrl = true};
constexpr KeyModifiers kCS{.shift = true, .ctrl = true};

// One row of the script table: how the edit is set up, the steps to replay, and the text,
// selection and clipboard expected afterwards.
struct EditCase {
    const char* what;
    std::string initial;
    ui::TEditCharCase char_case = ui::ecNormal;
    // 0 leaves the length unlimited, as the rows with 0 keep every character.
    int max_length = 0;
    bool read_only = false;
    std::string clipboard;
    std::vector<Op> ops;
    std::string text;
    std::string selected;
    // Empty means the clipboard is expected to hold clipboard unchanged: the check falls back to
    // that field, so a row can never expect a clipboard emptied by its steps.
    std::string clipboard_after;
};

class EditScripts : public UiFixture {
  public:
    // One edit on the form, made the active control, so keys and text sent to the window reach it
    // once the form is shown.
    EditScripts() {
        edit = Add<ui::TEdit>(form, 10, 10, 200, 21);
        form->SetActiveControl(edit);
    }
    ui::TEdit* edit;
};

TEST_F(EditScripts, KeysTypingClipboardAndLimits) {
    const EditCase cases[] = {
        {"upper case, Polish letters",
         "",
         ui::ecUpperCase,
         0,
         false,
         "",
         {T("sp9abc ąćęłńóśźż")},
         "SP9ABC ĄĆĘŁŃÓŚŹŻ",
         "",
         ""},
        {"limit counts characters", "", ui::ecNormal, 3, false, "", {T("żółw")}, "żół", "", ""},
        {"typing replaces the whole text selected on entry",
         "old",
         ui::ecNormal,
         0,
         false,
         "",
         {T("n")},
         "n",
         "",
         ""},
        {"paste is cut to the limit",
         "X",
         ui::ecNormal,
         4,
         false,
         "ABCDEF",
         {K(platform::VK_END), K('V', kC)},
         "XABC",
         "",
         "ABCDEF"},
        {"paste is upper-cased and takes the first line",
         "",
         ui::ecUpperCase,
         0,
         false,
         "ąb\ncd",
         {K('V', kC)},
         "ĄB",
         "",
         "ąb\ncd"},
        // As typing does: a tab becomes a blank, other control characters are left out (a
        // field never gets one from the window; tables from other programs may hold them).
        {"paste keeps no control character",
         "",
         ui::ecNormal,
         0,
         false,
         "ul.\tProsta\x1B[2J 1\x7F",
         {K('V', kC)},
         "ul. Prosta[2J 1",
         "",
         ""},
        {"shift+arrows select, typing replaces",
         "abcd",
         ui::ecNormal,
         0,
         false,
         "",
         {K(platform::VK_END), K(platform::VK_LEFT, kS), K(platform::VK_LEFT, kS), T("X")},
         "abX",
         "",
         ""},
        {"word selection and cut",
         "one two three",
         ui::ecNormal,
         0,
         false,
         "",
         {K(platform::VK_HOME), K(platform::VK_RIGHT, kC), K(platform::VK_RIGHT, kCS), K('X', kC)},
         "one three",
         "",
         "two "},
        {"Home/End with Shift",
         "abcdef",
         ui::ecNormal,
         0,
         false,
         "",
         {K(platform::VK_HOME), K(platform::VK_RIGHT), K(platform::VK_END, kS)},
         "abcdef",
         "bcdef",
         ""},
        {"Delete and Backspace",
         "abc",
         ui::ecNormal,
         0,
         false,
         "",
         {K(platform::VK_HOME), K(platform::VK_DELETE), K(platform::VK_END), K(platform::VK_BACK)},
         "b",
         "",
         ""},
        {"Ctrl+Insert copies, Shift+Insert pastes",
         "hello",
         ui::ecNormal,
         0,
         false,
         "",
         {K(platform::VK_INSERT, kC), K(platform::VK_END), K(platform::VK_INSERT, kS)},
         "hellohello",
         "",
         "hello"},
        {"Shift+Delete cuts",
         "hello",
         ui::ecNormal,
         0,
         false,
         "",
         {K(platform::VK_DELETE, kS)},
         "",
         "",
         "hello"},
        {"read-only refuses changes but copies",
         "fixed",
         ui::ecNormal,
         0,
         true,
         "paste",
         {T("x"), K(platform::VK_BACK), K('V', kC), K('X', kC), K(platform::VK_DELETE), K('C', kC)},
         "fixed",
         "fixed",
         "fixed"},
        {"undo takes back the typing",
         "ab",
         ui::ecNormal,
         0,
         false,
         "",
         {K(platform::VK_END), T("cde"), K('Z', kC)},
         "ab",
         "",
         ""},
    };
    // The form is shown once, and every row reuses the same edit, so the loop resets each property
    // a row may change before replaying its steps.
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read-only is cleared before the row's text is set and selected, and set to the row's
        // value only afterwards, so a read-only row does not carry into the next row's setup.
        edit->SetReadOnly(false);
        edit->SetCharCase(c.char_case);
        edit->SetMaxLength(c.max_length);
        edit->SetText(c.initial);
        edit->SelectAll();  // as entering the edit by keyboard leaves it
        edit->SetReadOnly(c.read_only);
        // Each row starts with its own clipboard text, which is also what a row without
        // clipboard_after expects to find at the end.
        backend.set_clipboard_text(c.clipboard);
        for (const Op& op : c.ops) {
            if (op.key)
                backend.press_key(Win(), op.key, op.mods);
            else
                backend.type_text(Win(), op.text);
        }
        // The checks come after Run, which processes the events the steps produced.
        Run();
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(edit->SelText(), c.selected);
        EXPECT_EQ(backend.clipboard_text(),
                  c.clipboard_after.empty() ? c.clipboard : c.clipboard_after);
    }
}

// Tab from the other edit enters this one with all six characters selected. A click while the
// other edit has the focus then gives this one the focus with the caret where it was clicked and
// nothing selected.
TEST_F(EditScripts, KeyboardEntrySelectsAllAndAClickPutsTheCaretWhereClicked) {
    auto* other = Add<ui::TEdit>(form, 10, 50, 200, 21);
    form->SetActiveControl(other);
    edit->SetText("ABCDEF");
    Show();
    Key(platform::VK_TAB);
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(edit->SelLength(), 6);

    Key(platform::VK_TAB);
    ASSERT_TRUE(other->Focused());
    // The text starts 3 pixels inside the edit (2-pixel frame, 1-pixel margin).
    const int x = edit->Left() + 3 + gfx::text_width(edit->Font(), "ABC");
    Click(x, edit->Top() + 10);
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 0);

    // Dragging from there to the end selects "DEF".
    backend.mouse_down(Win(), x, edit->Top() + 10);
    // The move is made with the left button held, so it drags; Left + 190 is past "DEF" but still
    // inside the 200-pixel edit, so the selection runs from 3 to the end.
    backend.mouse_move(Win(), edit->Left() + 190, edit->Top() + 10, {.left = true});
    backend.mouse_up(Win(), edit->Left() + 190, edit->Top() + 10);
    Run();
    EXPECT_EQ(edit->SelText(), "DEF");
}

// OnKeyDown gets the key by reference before the edit acts on it, and setting it to 0 swallows it.
// Home is swallowed, so "d" is added at the end. Typed text does not reach this handler: seen
// holds only the three keys. Return reaches it and leaves the text as it was.
TEST_F(EditScripts, KeyDownHandlerSeesKeysFirstAndCanSwallowThem) {
    std::vector<std::uint16_t> seen;
    edit->OnKeyDown = [&](ui::TObject* sender, std::uint16_t& key, ui::TShiftState) {
        EXPECT_EQ(sender, edit);
        seen.push_back(key);
        if (key == platform::VK_HOME) key = 0;
    };
    edit->SetText("abc");
    Show();
    Key(platform::VK_END);
    Key(platform::VK_HOME);  // swallowed: the caret stays at the end
    Type("d");
    Key(platform::VK_RETURN);
    EXPECT_EQ(edit->Text(), "abcd");
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{platform::VK_END, platform::VK_HOME,
                                                platform::VK_RETURN}));
}

// OnKeyPress may replace the typed character or drop it by setting it to 0: "x" becomes "y" and
// "q" is dropped, so "axq" gives "ay" and two changes, one for each character that altered the
// text. SetText fires OnChange only when the text differs, and it leaves Modified false, while a
// Backspace from the keyboard sets it.
TEST_F(EditScripts, ChangeEventsFollowTheTextNotTheCalls) {
    int changes = 0;
    edit->OnChange = [&](ui::TObject*) { ++changes; };
    edit->OnKeyPress = [](ui::TObject*, char32_t& key) {
        if (key == U'x') key = U'y';
        if (key == U'q') key = 0;
    };
    Show();
    Type("axq");
    EXPECT_EQ(edit->Text(), "ay");
    EXPECT_EQ(changes, 2);
    edit->SetText("ay");  // the same text: no change
    EXPECT_EQ(changes, 2);
    edit->SetText("AY");
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(edit->Modified());
    Key(platform::VK_END);
    Key(platform::VK_BACK);
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(changes, 4);
}

// In a 60-pixel box, 29 typed characters do not fit. At the end exactly one caret column is found,
// past 30 and inside the frame. Home scrolls back, putting the caret at column 3, where the text
// starts.
TEST_F(EditScripts, ALongTextScrollsSoTheCaretStaysInTheBox) {
    edit->SetBounds(10, 10, 60, 21);
    edit->SetColor(gfx::clLime);  // the inverted caret over lime is magenta, found nowhere else
    Show();
    Type("SP9ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    auto caret_columns = [&] {
        std::vector<int> xs;
        for (int x = 0; x < edit->Width(); ++x)
            if (Pixel(edit->Left() + x, edit->Top() + 8) == gfx::clFuchsia) xs.push_back(x);
        return xs;
    };
    std::vector<int> at_end = caret_columns();
    ASSERT_EQ(at_end.size(), 1u);
    EXPECT_GT(at_end[0], 30);
    EXPECT_LT(at_end[0], edit->Width() - 2);
    Key(platform::VK_HOME);
    EXPECT_EQ(caret_columns(), std::vector<int>{3});
}

}  // namespace

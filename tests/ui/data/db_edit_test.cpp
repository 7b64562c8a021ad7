// The record fields: what they show, when they accept typing, and how typed text reaches the
// table.

#include <filesystem>

#include "db_edit_fixture.h"
#include "station/table.h"
#include "tests/ui/menu_text.h"

namespace record_view_test {

namespace {

using station::TDataSetState;
using namespace ui::data;

using RecordField = RecordViewFixture;

TEST_F(RecordField, TypedTextIsUpperCaseAndCutToTheFieldsSizeThenPosted) {
    struct Case {
        int field;
        const char* field_name;
        std::string typed;
        std::string shown;
    };
    // The cases show field sizes of 11 for ZNAK, 6 for LOK and 3 for WOJ, and anything typed past
    // the size is dropped. Polish letters are upper-cased too.
    const Case cases[] = {
        {0, "ZNAK", "sp1abcdefghij", "SP1ABCDEFGH"},  // a twelfth character is refused
        {1, "ADRES", "ul. łąkowa 5, żory", "UL. ŁĄKOWA 5, ŻORY"},
        {2, "IMIE", "żaneta", "ŻANETA"},
        {3, "LOK", "jo90abc", "JO90AB"},
        {4, "WOJ", "maz1", "MAZ"},  // a fourth is refused
    };
    Start({{"SP2AAA", "OLD"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field_name);
        Focus(edits[c.field]);  // selects the whole text, so typing replaces it
        Type(c.typed);
        EXPECT_EQ(edits[c.field]->Text(), c.shown);
    }
    // One Post saves all five fields with no error box.
    Press(nbPost);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    for (const auto& c : cases) EXPECT_EQ(Current(c.field_name), c.shown) << c.field_name;
}

TEST_F(RecordField, TypingWhileBrowsingStartsAnEditAndEveryFieldAcceptsChanges) {
    Start({{"SP1A", "GDANSK"}, {"SP2B", "TORUN"}});
    // While browsing, every field is read-only and only Edit is offered, not Post.
    for (auto* e : edits) EXPECT_TRUE(e->ReadOnly());
    EXPECT_TRUE(Enabled(nbEdit));
    EXPECT_FALSE(Enabled(nbPost));

    Focus(edits[2]);
    // Typing in one field puts the table into edit. That lifts read-only from all five fields,
    // turns Edit off, and turns Post and Cancel on.
    Type("x");
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);
    EXPECT_EQ(edits[2]->Text(), "X");
    for (auto* e : edits) EXPECT_FALSE(e->ReadOnly());
    EXPECT_FALSE(Enabled(nbEdit));
    EXPECT_TRUE(Enabled(nbPost));
    EXPECT_TRUE(Enabled(nbCancel));

    // The other fields take typing without a second request.
    Focus(edits[4]);
    Type("pom");
    EXPECT_EQ(edits[4]->Text(), "POM");
}

TEST_F(RecordField, KeysThatChangeTextStartAnEditAndMovingKeysDoNot) {
    struct Case {
        const char* name;
        platform::VirtualKey key;
        platform::KeyModifiers mods;
        bool starts_edit;
    };
    // Each case says whether the key puts the table into edit. Copying, moving the caret and
    // extending the selection change no text, so they do not.
    const Case cases[] = {
        {"Backspace", platform::VK_BACK, {}, true},
        {"Delete", platform::VK_DELETE, {}, true},
        {"Ctrl+V", 'V', {.ctrl = true}, true},
        {"Ctrl+X", 'X', {.ctrl = true}, true},
        {"Shift+Insert", platform::VK_INSERT, {.shift = true}, true},
        {"Ctrl+C", 'C', {.ctrl = true}, false},
        {"Left", platform::VK_LEFT, {}, false},
        {"Shift+End", platform::VK_END, {.shift = true}, false},
    };
    Start({{"SP1A", "GDANSK"}});
    // Clipboard text is needed so the paste cases have something to insert.
    backend.set_clipboard_text("wroclaw");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(edits[1]);
        Key(c.key, c.mods);
        EXPECT_EQ(table.State() == TDataSetState::dsEdit, c.starts_edit);
        // Cancel returns to browse with "GDANSK", so every case starts from the same state.
        Press(nbCancel);
        EXPECT_EQ(edits[1]->Text(), "GDANSK");
    }
}

// Undo is not among the inputs that start an edit: a field that refuses changes ignores it,
// even with posted typing still in its undo.
TEST_F(RecordField, CtrlZUndoesTypingOnlyWhileTheRecordIsEdited) {
    Start({{"SP1A", "GDANSK"}});
    Focus(edits[1]);
    // Typing replaces the text, which Focus selected whole. The first Ctrl+Z brings back "GDANSK",
    // and the second brings back "SOPOT".
    Type("SOPOT");
    Key('Z', {.ctrl = true});
    EXPECT_EQ(edits[1]->Text(), "GDANSK");
    Key('Z', {.ctrl = true});  // a second undo takes the undo back
    EXPECT_EQ(edits[1]->Text(), "SOPOT");
    Press(nbPost);
    ASSERT_EQ(table.State(), TDataSetState::dsBrowse);
    // After the post, in browse, Ctrl+Z neither starts an edit nor changes the text. Post stays
    // off.
    Key('Z', {.ctrl = true});
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(edits[1]->Text(), "SOPOT");
    EXPECT_FALSE(Enabled(nbPost));
}

// The shortcut menu's Cut, Paste and Delete are offered while browsing and start an edit, as
// the keys that change text do; Undo is offered only while the record is edited.
TEST_F(RecordField, ShortcutMenuCommandsThatChangeTextStartAnEdit) {
    struct Case {
        const char* what;
        const char* letter;
        const char* text;
        const char* clipboard;
    } cases[] = {
        {"cut", "t", "GDA", "NSK"},
        {"paste", "p", "GDAWROCLAW", "wroclaw"},
        {"delete", "d", "GDA", "wroclaw"},
    };
    Start({{"SP1A", "GDANSK"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend.set_clipboard_text("wroclaw");
        Focus(edits[1]);
        edits[1]->SetSelStart(3);
        edits[1]->SetSelLength(3);
        Key(platform::VK_APPS);
        // A "~" marks an item that is not offered; here Undo, while browsing. After the change,
        // Undo has no "~".
        EXPECT_EQ(ui_test::MenuText(app), "~Undo|-|Cut|Copy|Paste|Delete|-|Select All");
        // The typed letter chooses the menu item it stands for.
        Type(c.letter);
        EXPECT_EQ(table.State(), TDataSetState::dsEdit);
        EXPECT_EQ(edits[1]->Text(), c.text);
        EXPECT_EQ(backend.clipboard_text(), c.clipboard);
        Key(platform::VK_APPS);
        EXPECT_EQ(ui_test::MenuText(app).substr(0, 5), "Undo|");
        Key(platform::VK_ESCAPE);
        Press(nbCancel);
    }
}

TEST_F(RecordField, EscBringsBackTheRecordsValueAndTheRecordStaysInEdit) {
    Start({{"SP1A", "GDANSK"}});
    Focus(edits[1]);
    Type("KRAKOW");
    EXPECT_EQ(edits[1]->Text(), "KRAKOW");
    const int changes_before = changes[1];
    // Esc brings back the record's value, raising one change event. The text is selected, Modified
    // is cleared, and the record stays in edit with Post and Cancel on.
    Key(platform::VK_ESCAPE);
    EXPECT_EQ(edits[1]->Text(), "GDANSK");
    EXPECT_EQ(changes[1], changes_before + 1);
    EXPECT_EQ(edits[1]->SelText(), "GDANSK");
    EXPECT_FALSE(edits[1]->Modified());
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);
    EXPECT_TRUE(Enabled(nbPost));
    EXPECT_TRUE(Enabled(nbCancel));

    // Esc shows what the record holds so far: text written when the field was left counts.
    Focus(edits[2]);
    Type("ADAM");
    // Leaving the field wrote "ADAM" into the record, so the later Esc brings back "ADAM" rather
    // than the stored value.
    Focus(edits[1]);
    Focus(edits[2]);
    Type("EWA");
    Key(platform::VK_ESCAPE);
    EXPECT_EQ(edits[2]->Text(), "ADAM");
}

TEST_F(RecordField, TypedAddressIsSavedByNextBeforeTheMove) {
    Start({{"SP1A", "GDANSK"}, {"SP2B", "TORUN"}});
    Focus(edits[1]);
    Type("SOPOT");
    // Next saves the typed address before moving. The table is in browse on the second record, and
    // the first record holds "SOPOT".
    Press(nbNext);
    EXPECT_EQ(Current(), "SP2B");
    EXPECT_EQ(edits[1]->Text(), "TORUN");
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    table.First();
    EXPECT_EQ(Current("ADRES"), "SOPOT");
    EXPECT_EQ(edits[1]->Text(), "SOPOT");
}

TEST_F(RecordField, CancelRestoresTheStoredAddress) {
    Start({{"SP1A", "GDANSK"}, {"SP2B", "TORUN"}});
    Focus(edits[1]);
    Type("SOPOT");
    // Cancel drops the typing, returns to browse, makes the field read-only again, and leaves the
    // stored "GDANSK".
    Press(nbCancel);
    EXPECT_EQ(edits[1]->Text(), "GDANSK");
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(edits[1]->ReadOnly());
    EXPECT_EQ(Current("ADRES"), "GDANSK");
}

TEST_F(RecordField, LosingTheFocusWritesTheTextIntoTheRecord) {
    Start({{"SP1A", "GDANSK"}});
    Focus(edits[1]);
    Type("SOPOT");
    // Leaving writes the text into the record and clears Modified, but does not save it.
    Focus(other);
    EXPECT_EQ(Current("ADRES"), "SOPOT");
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);  // written into the record, not saved
    EXPECT_FALSE(edits[1]->Modified());
}

TEST_F(RecordField, InsertBlanksEveryFieldAndRaisesTheChangeEvents) {
    Start({{"SP1A", "GDANSK"}});
    // Insert blanks every field. ZNAK and ADRES each had text, so each raises exactly one change
    // event.
    Press(nbInsert);
    EXPECT_EQ(table.State(), TDataSetState::dsInsert);
    for (auto* e : edits) {
        EXPECT_EQ(e->Text(), "");
        EXPECT_FALSE(e->ReadOnly());
    }
    EXPECT_EQ(changes[0], 1);
    EXPECT_EQ(changes[1], 1);
}

TEST_F(RecordField, AnEqualTextRaisesNoChangeEvent) {
    Start({{"SP1A", "RYNEK 1"}, {"SP2B", "RYNEK 1"}, {"SP3C", "OGRODOWA"}});
    // A change event is raised only when the shown text differs. ZNAK differs on each move, while
    // ADRES is "RYNEK 1" on the first two records and changes only on the second move.
    Press(nbNext);
    EXPECT_EQ(changes[0], 1);
    EXPECT_EQ(changes[1], 0);
    Press(nbNext);
    EXPECT_EQ(changes[0], 2);
    EXPECT_EQ(changes[1], 1);
    // Focus coming and going alone changes nothing.
    Focus(edits[1]);
    Focus(other);
    EXPECT_EQ(changes[1], 1);
}

TEST_F(RecordField, EnteringByKeyboardSelectsAllAndAClickPutsTheCaret) {
    Start({{"SP1A", "GDANSK"}});
    // Keyboard focus selects the whole text, whereas a click near the right edge leaves no
    // selection and the caret at the end, 6.
    Focus(edits[1]);
    EXPECT_EQ(edits[1]->SelText(), "GDANSK");
    Focus(other);
    ClickAt(*edits[1], edits[1]->Width() - 5, 10);
    EXPECT_TRUE(edits[1]->Focused());
    EXPECT_EQ(edits[1]->SelLength(), 0);
    EXPECT_EQ(edits[1]->SelStart(), 6);
}

TEST_F(RecordField, TextTheTableCannotHoldIsReportedAndKeptSelectedInTheField) {
    Start({{"SP1A", "GDANSK"}});
    Focus(edits[1]);
    Type("ЖУК");  // not in the table's code page
    // The post fails with one box and the record stays in edit. The field keeps the text selected
    // and keeps the focus, and the record still holds "GDANSK".
    Press(nbPost);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);
    EXPECT_EQ(edits[1]->Text(), "ЖУК");
    EXPECT_EQ(edits[1]->SelText(), "ЖУК");
    EXPECT_TRUE(edits[1]->Focused());
    EXPECT_EQ(Current("ADRES"), "GDANSK");

    // Leaving the field fails the same way and keeps the focus there.
    Key(platform::VK_TAB);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(edits[1]->Focused());
}

TEST_F(RecordField, ARecordLockedElsewhereIsReportedAndTheTypingHasNoEffect) {
    Start({{"SP1A", "GDANSK"}});
    // A second table on the same file takes the record's lock with Edit. Typing then gives one
    // error box, no change to the text, and browse. Once that lock is released by Cancel, typing
    // starts an edit.
    station::TTable elsewhere("Elsewhere");
    elsewhere.TableName = table_path;
    elsewhere.Open();
    elsewhere.Edit();  // holds the record lock
    Focus(edits[1]);
    Type("x");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(edits[1]->Text(), "GDANSK");
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    elsewhere.Cancel();
    Type("x");
    EXPECT_EQ(edits[1]->Text(), "X");
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);
}

// Root may write any file: the read-only table is opened by an unprivileged child.
TEST_F(RecordField, ATableThatMayOnlyBeReadTakesNoTyping) {
    // The table is written before the directory is made read-only. run_as_nobody returns the
    // child's code, and check keeps the first failing step's number, or 0 when every check passes.
    MakeTable({{"SP1A", "GDANSK"}, {"SP2B", "TORUN"}});
    station::testing::make_read_only(dir.path());
    int failed_step = station::testing::run_as_nobody([&] {
        int code = 0;
        auto check = [&](bool ok, int fail) {
            if (!ok && code == 0) code = fail;
        };
        Open();
        check(!table.CanModify(), 11);
        for (auto kind : {nbInsert, nbEdit, nbPost, nbCancel, nbRefresh}) check(!Enabled(kind), 12);
        check(Enabled(nbNext) && Enabled(nbLast), 13);
        Focus(edits[1]);
        Type("x");
        Key(platform::VK_BACK);
        Key(platform::VK_DELETE);
        check(edits[1]->Text() == "GDANSK", 14);
        // Its shortcut menu offers nothing that changes the text.
        backend.set_clipboard_text("x");
        Key(platform::VK_APPS);
        // Only Copy is offered; Undo, Cut, Paste, Delete and Select All all carry "~".
        check(ui_test::MenuText(app) == "~Undo|-|~Cut|Copy|~Paste|~Delete|-|~Select All", 18);
        Key(platform::VK_ESCAPE);
        check(table.State() == TDataSetState::dsBrowse, 15);
        check(errors.empty(), 16);
        Press(nbNext);
        check(edits[1]->Text() == "TORUN", 17);
        return code;
    });
    EXPECT_EQ(failed_step, 0);
}

}  // namespace

}  // namespace record_view_test

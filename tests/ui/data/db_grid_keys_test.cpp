// Keys on the record grid: moves of the cursor and the current column, deleting, cancelling.

#include "db_grid_fixture.h"
#include "station/field.h"

namespace grid_testing {
namespace {

using platform::KeyModifiers;
using station::TDataSetState;

constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kShift{.shift = true};

// Shuffled stations; the expected windows show them in callsign order, SP1A first and SP8H last.
std::vector<Station> eight() {
    return {{"SP8H"}, {"SP1A"}, {"SP6F"}, {"SP3C"}, {"SP5E"}, {"SP2B"}, {"SP7G"}, {"SP4D"}};
}

// One key of a walk: the key and its modifiers, then the window Rows() should give and the column
// SelectedIndex() should give.
struct KeyStep {
    const char* what;
    platform::VirtualKey key;
    KeyModifiers mods;
    const char* rows;  // the record window after the key, current in []
    int column;
};

// Each step starts where the one before ended; the grid shows five rows of eight stations.
TEST_F(GridTest, KeysMoveTheCursorAndTheCurrentColumn) {
    Start(eight());
    // Page moves are counted on these five rows; page down from SP2B, for instance, moves five
    // records to SP7G.
    ASSERT_EQ(grid->VisibleRowCount(), 5);
    // Columns run 0 to 4. End goes to 4, and tab past 4 wraps to the next record's column 0;
    // shift+tab before 0 wraps to the previous record's column 4.
    const KeyStep steps[] = {
        {"down", platform::VK_DOWN, {}, "SP1A [SP2B] SP3C SP4D SP5E", 0},
        {"ctrl+down to the bottom row", platform::VK_DOWN, kCtrl, "SP1A SP2B SP3C SP4D [SP5E]", 0},
        {"down scrolls", platform::VK_DOWN, {}, "SP2B SP3C SP4D SP5E [SP6F]", 0},
        {"ctrl+page up to the top row", platform::VK_PRIOR, kCtrl, "[SP2B] SP3C SP4D SP5E SP6F", 0},
        {"page down by the visible rows", platform::VK_NEXT, {}, "SP3C SP4D SP5E SP6F [SP7G]", 0},
        {"ctrl+home", platform::VK_HOME, kCtrl, "[SP1A] SP2B SP3C SP4D SP5E", 0},
        {"up on the first does nothing", platform::VK_UP, {}, "[SP1A] SP2B SP3C SP4D SP5E", 0},
        {"ctrl+end", platform::VK_END, kCtrl, "SP4D SP5E SP6F SP7G [SP8H]", 0},
        {"ctrl+page down on the bottom row", platform::VK_NEXT, kCtrl, "SP4D SP5E SP6F SP7G [SP8H]",
         0},
        {"page up", platform::VK_PRIOR, {}, "[SP3C] SP4D SP5E SP6F SP7G", 0},
        {"right", platform::VK_RIGHT, {}, "[SP3C] SP4D SP5E SP6F SP7G", 1},
        {"end: last column", platform::VK_END, {}, "[SP3C] SP4D SP5E SP6F SP7G", 4},
        {"right on the last column", platform::VK_RIGHT, {}, "[SP3C] SP4D SP5E SP6F SP7G", 4},
        {"left", platform::VK_LEFT, {}, "[SP3C] SP4D SP5E SP6F SP7G", 3},
        {"home: first column", platform::VK_HOME, {}, "[SP3C] SP4D SP5E SP6F SP7G", 0},
        {"left on the first column", platform::VK_LEFT, {}, "[SP3C] SP4D SP5E SP6F SP7G", 0},
        {"ctrl+right", platform::VK_RIGHT, kCtrl, "[SP3C] SP4D SP5E SP6F SP7G", 4},
        {"tab from the last column: next record, first column",
         platform::VK_TAB,
         {},
         "SP3C [SP4D] SP5E SP6F SP7G",
         0},
        {"tab", platform::VK_TAB, {}, "SP3C [SP4D] SP5E SP6F SP7G", 1},
        {"ctrl+left", platform::VK_LEFT, kCtrl, "SP3C [SP4D] SP5E SP6F SP7G", 0},
        {"shift+tab from the first column: previous record, last column", platform::VK_TAB, kShift,
         "[SP3C] SP4D SP5E SP6F SP7G", 4},
        {"shift+tab", platform::VK_TAB, kShift, "[SP3C] SP4D SP5E SP6F SP7G", 3},
    };
    // Each step also checks that the grid keeps the focus, so no key lets it leave.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Key(step.key, step.mods);
        EXPECT_EQ(Rows(), step.rows);
        EXPECT_EQ(grid->SelectedIndex(), step.column);
        EXPECT_TRUE(grid->Focused());
    }
}

// On the last station neither Down nor Tab from the last column appends a record, and the table
// stays browsing; Tab only wraps the column to 0.
TEST_F(GridTest, DownAndTabOnTheLastStationAddNothing) {
    Start({{"SP1A"}, {"SP2B"}});
    Key(platform::VK_END, kCtrl);
    Key(platform::VK_DOWN);
    EXPECT_EQ(Rows(), "SP1A [SP2B]");
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    Key(platform::VK_END);
    Key(platform::VK_TAB);  // last column of the last station
    EXPECT_EQ(Rows(), "SP1A [SP2B]");
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(grid->Focused());
}

TEST_F(GridTest, InSingleColumnGridHomeAndEndMoveRecords) {
    Start(eight());
    // Hiding every other field leaves ZNAK as the only column, so Home and End have no columns to
    // pick and move between records.
    for (auto* field : table.Fields()) field->Visible = field->FieldName() == "ZNAK";
    ASSERT_EQ(grid->ColumnCount(), 1);
    Key(platform::VK_END);
    EXPECT_EQ(Current(), "SP8H");
    Key(platform::VK_HOME);
    EXPECT_EQ(Current(), "SP1A");
}

// An untouched new record is dropped by Down unless it stands at the end, and by Up only there.
// Moves to a row of the grid are counted on the rows shown, the blank one included.
TEST_F(GridTest, UpAndDownOnAnUntouchedNewRecord) {
    // start names the station to stand on before Insert; with nullptr the cursor goes to the last
    // station, so the blank row is added at the end.
    struct Case {
        const char* what;
        const char* start;  // the station current before the insert; nullptr: the last one
        platform::VirtualKey key;
        KeyModifiers mods;
        TDataSetState state;
        const char* current;
    } cases[] = {
        {"down at the end keeps it",
         nullptr,
         platform::VK_DOWN,
         {},
         TDataSetState::dsInsert,
         "<null>"},
        {"up at the end cancels it", nullptr, platform::VK_UP, {}, TDataSetState::dsBrowse, "SP8H"},
        {"down elsewhere cancels it",
         "SP3C",
         platform::VK_DOWN,
         {},
         TDataSetState::dsBrowse,
         "SP3C"},
        {"up elsewhere drops it and moves up",
         "SP3C",
         platform::VK_UP,
         {},
         TDataSetState::dsBrowse,
         "SP2B"},
        {"ctrl+down: the station in the bottom row", "SP3C", platform::VK_DOWN, kCtrl,
         TDataSetState::dsBrowse, "SP4D"},
        {"ctrl+up: the station in the top row", "SP3C", platform::VK_UP, kCtrl,
         TDataSetState::dsBrowse, "SP1A"},
    };
    Start(eight());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.start) {
            Key(platform::VK_HOME, kCtrl);
            // Steps down from the first record until the start station is current, at most eight
            // steps for eight stations.
            for (int i = 0; i < 8 && Current() != c.start; ++i) Key(platform::VK_DOWN);
        } else {
            // Moves the table straight to its last record, without a key.
            table.Last();
        }
        // From SP3C the blank row goes into row 2, above SP3C. Ctrl+Down from it therefore reaches
        // SP4D in the fifth shown row, and Ctrl+Up reaches SP1A.
        table.Insert();
        Run();
        if (c.start) {
            ASSERT_EQ(Rows(), "SP1A SP2B [<null>] SP3C SP4D");
        }
        Key(c.key, c.mods);
        EXPECT_EQ(table.State(), c.state);
        EXPECT_EQ(Current(), c.current);
        // Ends any insert the key left pending before the next case.
        table.Cancel();
    }
}

TEST_F(GridTest, DownOnAChangedNewRecordPostsIt) {
    Start({{"SP1A"}, {"SP3C"}});
    table.Insert();
    // Giving the new record a callsign makes it changed, so Down posts it; SP2B then sorts between
    // SP1A and SP3C, and the cursor moves on to SP3C.
    table.FieldByName("ZNAK").SetAsString("SP2B");
    Key(platform::VK_DOWN);
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Rows(), "SP1A SP2B [SP3C]");
}

TEST_F(GridTest, EscAbandonsAPendingEdit) {
    Start({{"SP1A", "Kraków"}, {"SP2B"}});
    table.Edit();
    table.FieldByName("ADRES").SetAsString("Gdańsk");
    // Esc throws away the new ADRES value, Kraków comes back, and the same record stays current.
    Key(platform::VK_ESCAPE);
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(table.FieldValues("ADRES"), "Kraków");
    EXPECT_EQ(Current(), "SP1A");
}

// answer is the key that answers the confirmation box, boxes is how many boxes should appear, and
// rows_after is the window afterwards.
struct DeleteCase {
    const char* what;
    std::vector<Station> stations;
    platform::VirtualKey answer;
    int boxes;
    const char* rows_after;
};

TEST_F(GridTest, CtrlDeleteAsksFirst) {
    const DeleteCase cases[] = {
        {"empty table: no question", {}, platform::VK_RETURN, 0, ""},
        {"cancel keeps the station", {{"SP1A"}, {"SP2B"}}, platform::VK_ESCAPE, 1, "[SP1A] SP2B"},
        {"OK deletes it", {{"SP1A"}, {"SP2B"}}, platform::VK_RETURN, 1, "[SP2B]"},
    };
    // The test starts on an empty table, and each case reopens a fresh table of its own stations,
    // so a deletion does not carry into the next case.
    Start({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen(c.stations);
        // AnswerBoxWith keeps counting across boxes, so the count is reset for each case.
        boxes_shown = 0;
        AnswerBoxWith(c.answer);
        Key(platform::VK_DELETE, kCtrl);
        EXPECT_EQ(boxes_shown, c.boxes);
        if (c.boxes) {
            // AnswerBoxWith joins the caption and the text as "caption: text".
            EXPECT_EQ(box_text, "Confirm: Delete record?");
        }
        EXPECT_EQ(Rows(), c.rows_after);
        EXPECT_TRUE(grid->Focused());
    }
}

// Only Ctrl+Delete deletes: Delete and Shift+Delete neither ask nor delete, whatever state the
// table is in.
TEST_F(GridTest, DeleteWithoutCtrlAsksNothingAndDeletesNothing) {
    const struct {
        const char* what;
        KeyModifiers mods;
    } cases[] = {{"delete", {}}, {"shift+delete", kShift}};
    Start({{"SP1A"}, {"SP2B"}});
    AnswerBoxWith(platform::VK_RETURN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Delete is pressed once while browsing and once while editing; the table staying in
        // dsEdit shows the second press neither posted nor cancelled.
        Key(platform::VK_DELETE, c.mods);
        table.Edit();
        Key(platform::VK_DELETE, c.mods);
        EXPECT_EQ(table.State(), TDataSetState::dsEdit);
        table.Cancel();
        EXPECT_EQ(boxes_shown, 0);
        EXPECT_EQ(Rows(), "[SP1A] SP2B");
    }
    Key(platform::VK_DELETE, kCtrl);  // the box is answered: the same steps would have deleted
    EXPECT_EQ(boxes_shown, 1);
    EXPECT_EQ(Rows(), "[SP2B]");
}

// Tab stays in the grid; Ctrl+Tab and Ctrl+Shift+Tab take the focus on, moving nothing.
TEST_F(GridTest, CtrlTabLeavesTheGrid) {
    Start(eight());
    const struct {
        const char* what;
        KeyModifiers mods;
    } cases[] = {{"ctrl+tab", kCtrl}, {"ctrl+shift+tab", {.shift = true, .ctrl = true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Down and Right first move the cursor to SP2B and column 1, so the checks below show that
        // leaving the grid moved neither.
        Key(platform::VK_DOWN);
        Key(platform::VK_RIGHT);
        Key(platform::VK_TAB, c.mods);
        EXPECT_TRUE(edit->Focused());
        EXPECT_EQ(Rows(), "SP1A [SP2B] SP3C SP4D SP5E");
        EXPECT_EQ(grid->SelectedIndex(), 1);
        // Taking the focus back, then Ctrl+Home and Left, returns to SP1A and column 0 for the
        // next case.
        grid->SetFocus();
        Key(platform::VK_HOME, kCtrl);
        Key(platform::VK_LEFT);
    }
}

// Root may write any file, so the read-only case runs in a child as an unprivileged user.
TEST_F(GridTest, CtrlDeleteOnATableThatMayOnlyBeReadAsksNothing) {
    // The table file is written before its directory is made read-only, so the child can open it
    // but not change it.
    const auto path = station::testing::make_station_table(dir.path(), {{"SP1A"}, {"SP2B"}});
    station::testing::make_read_only(dir.path());
    // The child returns 0 when every check passes, or 1 to 3 for the check that failed, and the
    // test checks only that number.
    int failed_step = station::testing::run_as_nobody([&] {
        StartOn(path);
        // Check 1: the table must report that it cannot be modified, or the rest would not be
        // testing a read-only table.
        if (table.CanModify()) return 1;
        AnswerBoxWith(platform::VK_RETURN);
        Key(platform::VK_DELETE, kCtrl);
        if (boxes_shown != 0) return 2;
        return Rows() == "[SP1A] SP2B" ? 0 : 3;
    });
    EXPECT_EQ(failed_step, 0);
}

TEST_F(GridTest, LeavingTheGridDropsAnUntouchedNewRecordOnly) {
    Start({{"SP1A"}, {"SP2B"}});
    Key(platform::VK_DOWN);
    // An untouched insert is cancelled when the focus moves to the edit, which leaves SP2B current
    // again.
    table.Insert();
    Run();
    edit->SetFocus();
    Run();
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Current(), "SP2B");

    grid->SetFocus();
    table.Insert();
    // With a callsign typed in, the insert survives the loss of focus, and the focus still goes to
    // the edit.
    table.FieldByName("ZNAK").SetAsString("SP3C");
    edit->SetFocus();
    Run();
    EXPECT_EQ(table.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(edit->Focused());
}

TEST_F(GridTest, TypedCharactersAreNotTaken) {
    Start({{"SP1A"}, {"SP2B"}});
    Key(platform::VK_RIGHT);
    // Typed letters and a space, then Insert, F2 and Return, must leave the table browsing, with
    // SP1A current and column 1 selected.
    backend.type_text(form->Handle(), "ab ");
    Run();
    for (auto key : {platform::VK_INSERT, platform::VK_F2, platform::VK_RETURN}) Key(key);
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Rows(), "[SP1A] SP2B");
    EXPECT_EQ(grid->SelectedIndex(), 1);
    EXPECT_FALSE(grid->AcceptsTypedChars());
}

}  // namespace
}  // namespace grid_testing

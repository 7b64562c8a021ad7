/*
 * Tests opening the cursor: browse state on the first station in callsign order, field lookup
 * without regard to case, the table file found below the working directory, and the failures of a
 * missing file, a missing index tag, an unknown field and a closed cursor. Database errors carry
 * the cursor's name "Table1" before their text. The last test opens a table whose files may only
 * be read and checks that moves and searches still work while Edit and Insert are refused.
 */
#include <gtest/gtest.h>
#include <filesystem>

#include "engine/engine_error.h"
#include "station/database_error.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

TEST(CursorOpen, ShowsTheFirstStationInCallsignOrderWithBofSet) {
    TempDir dir;
    // Lower-case "sp1a" sorts after every upper-case callsign, so it falls outside the three-row
    // window.
    auto path = make_station_table(dir.path(), {{"SQ5X"}, {"SP9ABC"}, {"3Z6AB"}, {"sp1a"}});
    BoundTable t(path, 3);
    EXPECT_EQ(t.table.State(), TDataSetState::dsBrowse);
    // Opening sends a single StateChange.
    EXPECT_EQ(t.link.take(), (std::vector<std::string>{"StateChange"}));
    EXPECT_EQ(t.window(), "[3Z6AB] SP9ABC SQ5X");
    EXPECT_TRUE(t.table.Bof());
    EXPECT_FALSE(t.table.Eof());
    EXPECT_TRUE(t.table.CanModify());
    // Field names are matched without regard to case; the file's order is kept.
    EXPECT_EQ(t.table.FieldValues("znak"), "3Z6AB");
    ASSERT_EQ(t.table.Fields().size(), 5u);
    EXPECT_EQ(t.table.Fields()[1]->FieldName(), "ADRES");
    // ADRES is 60 characters wide, the same width that cuts longer typed addresses.
    EXPECT_EQ(t.table.Fields()[1]->Size(), 60);
}

TEST(CursorOpen, EmptyTableHasBothFlagsAndNoValues) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), {}), 4);
    EXPECT_TRUE(t.table.IsEmpty());
    EXPECT_TRUE(t.table.Bof());
    EXPECT_TRUE(t.table.Eof());
    EXPECT_EQ(t.table.FieldValues("ZNAK"), std::nullopt);
    EXPECT_EQ(t.table.WindowRowCount(), 0);
}

// The table is found relative to the working directory, not to the program.
TEST(CursorOpen, OpensStacjeSpDbfBelowTheWorkingDirectoryOnly) {
    TempDir with_table, without_table;
    make_station_table(with_table.path(), {{"SP1A"}});
    // The working directory is changed below and put back at the end of the test.
    auto old_cwd = std::filesystem::current_path();

    std::filesystem::current_path(with_table.path());
    {
        // No TableName is set, so Open looks for the table relative to the current directory.
        TTable table;
        EXPECT_NO_THROW(table.Open());
        EXPECT_EQ(table.FieldValues("ZNAK"), "SP1A");
    }
    std::filesystem::current_path(without_table.path());
    TTable table;
    try {
        table.Open();
        ADD_FAILURE() << "opened a table that is not there";
    } catch (const engine::EDBEngineError& e) {
        // The error names the missing file, checked here only for "sp.dbf".
        EXPECT_NE(std::string(e.what()).find("sp.dbf"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(table.Active());
    std::filesystem::current_path(old_cwd);
}

TEST(CursorOpen, TableWithoutTheTagFailsWithTheCursorsOwnMessage) {
    TempDir dir;
    // The index is built with its tag named CALLSIGN, so the ZNAK tag the cursor asks for does not
    // exist.
    auto path = make_station_table(dir.path(), {{"SP1A"}}, "CALLSIGN");
    TTable table;
    table.TableName = path.string();
    EXPECT_EQ(database_error_of([&] { table.Open(); }),
              "Table1: Index does not exist. Index: ZNAK");
    EXPECT_FALSE(table.Active());
}

TEST(CursorOpen, UnknownFieldNamesFailWithTheFieldsName) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), {{"SP1A"}}));
    EXPECT_EQ(database_error_of([&] { t.table.FieldValues("CALL"); }),
              "Table1: Field 'CALL' not found");
}

TEST(CursorOpen, ClosedCursorRefusesOperations) {
    // This cursor was never opened.
    TTable table;
    EXPECT_EQ(database_error_of([&] { table.Next(); }),
              "Table1: Cannot perform this operation on a closed dataset");
    EXPECT_THROW(table.Delete(), EDatabaseError);
}

TEST(CursorOpen, FileThatMayOnlyBeReadOpensReadOnly) {
    TempDir dir;
    auto path = make_station_table(dir.path(), {{"SP1A"}, {"SP2B"}});
    make_read_only(dir.path());
    // Each nonzero return marks the first check that failed in the read-only run; 0 means every
    // check passed.
    int failed_step = run_as_nobody([&] {
        TTable table;
        table.TableName = path.string();
        table.Open();
        if (table.CanModify()) return 1;
        // Moving and Locate still work on a table that may only be read.
        table.Next();
        if (table.FieldValues("ZNAK") != "SP2B") return 2;
        if (!table.Locate("ZNAK", "sp1a", loCaseInsensitive)) return 3;
        try {
            table.Edit();
            return 4;
        } catch (const EDatabaseError& e) {
            if (std::string(e.what()) != "Table1: Cannot modify a read-only dataset") return 5;
        }
        try {
            table.Insert();
            return 6;
        } catch (const EDatabaseError&) {
        }
        // The refused Edit and Insert leave the cursor in browse.
        return table.State() == TDataSetState::dsBrowse ? 0 : 7;
    });
    EXPECT_EQ(failed_step, 0);
}

}  // namespace
}  // namespace station::testing

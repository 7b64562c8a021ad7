/*
 * Tests how a TTable cursor, bound through BoundTable to a record window of a given row count,
 * changes records with Edit, Insert, Post, Cancel, Delete, Refresh and Close, and which notices
 * its link receives for each. Each test builds a station table in a temporary directory, opens it
 * through BoundTable, and checks the window text (current row in brackets), the state, the BOF and
 * EOF flags, and what a separate engine::Table handle reads back from the file. That second handle
 * stands for another program that changes, removes or locks records while the cursor is open. The
 * checks rely on t.link.take() returning only the notices since its previous call.
 */
#include <gtest/gtest.h>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "station/database_error.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

using Events = std::vector<std::string>;

// The five stations are already in callsign order, so record numbers 1 to 5 are SP1A to SP5E, and
// a record appended later becomes record 6.
std::vector<Station> five() {
    return {{"SP1A"}, {"SP2B"}, {"SP3C"}, {"SP4D"}, {"SP5E"}};
}

TEST(CursorChanges, NoticesOfEachOperation) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), five()), 3);
    // Drops the notice sent by opening, so the next check sees only those sent by Edit.
    t.link.take();

    t.table.Edit();
    EXPECT_EQ(t.link.take(), (Events{"CheckBrowseMode", "StateChange", "RecordChange"}));
    t.table.FieldByName("ADRES").SetAsString("Kraków");
    EXPECT_EQ(t.link.take(), (Events{"FieldChange:ADRES"}));
    t.table.Post();
    // UpdateRecord comes before storing, while the record is still being edited; DataSetChange
    // follows because a posted record can move in callsign order.
    EXPECT_EQ(t.link.take(),
              (Events{"UpdateRecord", "CheckBrowseMode", "StateChange", "DataSetChange"}));

    t.table.Insert();
    EXPECT_EQ(t.link.take(), (Events{"CheckBrowseMode", "StateChange", "DataSetChange"}));
    t.table.Cancel();
    EXPECT_EQ(t.link.take(), (Events{"CheckBrowseMode", "StateChange", "DataSetChange"}));

    // A move while editing finishes the edit first: untouched, it is cancelled.
    t.table.Edit();
    t.link.take();
    // The cursor is on SP1A in the top row, so Next lands on SP2B in the middle row without
    // scrolling, hence DataSetScroll:0 after the untouched edit is closed.
    t.table.Next();
    EXPECT_EQ(t.link.take(), (Events{"CheckBrowseMode", "UpdateRecord", "CheckBrowseMode",
                                     "StateChange", "DataSetChange", "DataSetScroll:0"}));

    // Both calls run from browse, so neither sends a StateChange.
    t.table.Refresh();
    EXPECT_EQ(t.link.take(), (Events{"CheckBrowseMode", "DataSetChange"}));
    t.table.Delete();
    EXPECT_EQ(t.link.take(), (Events{"CheckBrowseMode", "DataSetChange"}));
}

TEST(CursorChanges, EditStartsFromTheStoredValuesAndPostWritesThem) {
    TempDir dir;
    auto path = make_station_table(dir.path(), five());
    BoundTable t(path, 3);
    {  // another program changes the address after we read it
        auto other = engine::Table::open(path);
        auto record = other.read(1);
        record.set(1, "ul. Nowa 5");
        // update is given the record as read before the change, as well as the new one.
        other.update(1, other.read(1), record);
    }
    // The window still holds what it read at opening, before the other handle wrote the address.
    EXPECT_EQ(t.current("ADRES"), std::nullopt);
    t.table.Edit();
    // Edit reads the record again from the file, so the other program's address appears.
    EXPECT_EQ(t.current("ADRES"), "ul. Nowa 5");
    t.table.FieldByName("IMIE").SetAsString("Łukasz");
    EXPECT_TRUE(t.table.Modified());
    t.table.Post();
    EXPECT_FALSE(t.table.Modified());
    // Both the other program's address and the typed name are stored, so Post wrote the re-read
    // record and not the copy read at opening.
    auto stored = engine::Table::open(path).read(1);
    EXPECT_EQ(stored.get(1), "ul. Nowa 5");
    EXPECT_EQ(stored.get(2), "Łukasz");
}

TEST(CursorChanges, RecordLockedElsewhereRefusesEdit) {
    TempDir dir;
    auto path = make_station_table(dir.path(), five());
    BoundTable first(path), second(path);
    first.table.Edit();
    // The second cursor cannot take the lock that the first cursor's Edit holds; its state stays
    // dsBrowse.
    EXPECT_THROW(second.table.Edit(), engine::EDBEngineError);
    EXPECT_EQ(second.table.State(), TDataSetState::dsBrowse);
    first.table.Cancel();  // releases the lock
    EXPECT_NO_THROW(second.table.Edit());
    EXPECT_EQ(second.table.State(), TDataSetState::dsEdit);
}

TEST(CursorChanges, EditOfARecordDeletedElsewhereFailsAndLocksNothing) {
    TempDir dir;
    auto path = make_station_table(dir.path(), five());
    BoundTable t(path, 3);
    auto other = engine::Table::open(path);
    other.remove(1);
    EXPECT_THROW(t.table.Edit(), engine::EDBEngineError);
    EXPECT_EQ(t.table.State(), TDataSetState::dsBrowse);
    // The lock the failed Edit took on the removed record 1 has been released, so another handle
    // can take it.
    EXPECT_NO_THROW(other.lock_record(1));  // our lock was given back
}

TEST(CursorChanges, ChangedCallsignMovesToItsPlaceAndKeepsItsRow) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), five()), 3);
    t.table.Next();
    EXPECT_EQ(t.window(), "SP1A [SP2B] SP3C");
    t.table.Edit();
    t.table.FieldByName("ZNAK").SetAsString("SP4X");
    t.table.Post();
    // SP4X sorts between SP4D and SP5E; the window is rebuilt around it, still in the middle row,
    // with neither flag set.
    EXPECT_EQ(t.window(), "SP4D [SP4X] SP5E");
    EXPECT_FALSE(t.table.Bof());
    EXPECT_FALSE(t.table.Eof());
}

TEST(CursorChanges, InsertTakesTheCurrentRowAndCancelReturns) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), five()), 3);
    t.table.Next();
    t.table.Insert();
    EXPECT_EQ(t.table.State(), TDataSetState::dsInsert);
    // The blank new row takes SP2B's place in the middle row and pushes SP2B down.
    EXPECT_EQ(t.window(), "SP1A [<null>] SP2B");
    EXPECT_FALSE(t.table.Modified());
    t.table.Cancel();
    EXPECT_EQ(t.window(), "SP1A [SP2B] SP3C");
}

TEST(CursorChanges, NewRecordPostedWithoutInputIsStoredBlank) {
    TempDir dir;
    auto path = make_station_table(dir.path(), five());
    BoundTable t(path, 3);
    t.table.Last();
    t.table.Insert();
    t.table.Post();
    EXPECT_EQ(t.current(), std::nullopt);
    // A record with every field blank sorts before every callsign, so after Post it is current in
    // the top row.
    EXPECT_EQ(t.window(), "[<null>] SP1A SP2B");  // blanks sort first
    // It is record 6, appended after the five, and all five of its fields are null.
    auto stored = engine::Table::open(path).read(6);
    for (size_t field = 0; field < 5; ++field) EXPECT_EQ(stored.get(field), std::nullopt);
}

TEST(CursorChanges, NewStationGoesToItsPlaceInCallsignOrder) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), five()), 3);
    t.table.Insert();
    t.table.FieldByName("ZNAK").SetAsString("SP3X");
    t.table.FieldByName("ADRES").SetAsString(std::string(70, 'x'));  // cut to 60
    t.table.Post();
    // SP3X sorts after SP3C; the posted record is current in the top row, with the records after
    // it below.
    EXPECT_EQ(t.window(), "[SP3X] SP4D SP5E");
    // ADRES holds 60 characters, so the 70 typed are cut to 60.
    EXPECT_EQ(t.current("ADRES"), std::string(60, 'x'));
}

TEST(CursorChanges, EditOnAnEmptyTableStartsANewRecord) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), {}), 3);
    t.table.Edit();
    // With no record to edit, Edit starts a new record instead.
    EXPECT_EQ(t.table.State(), TDataSetState::dsInsert);
    t.table.FieldByName("ZNAK").SetAsString("SO1ABC");
    t.table.Post();
    EXPECT_EQ(t.window(), "[SO1ABC]");
    EXPECT_FALSE(t.table.IsEmpty());
}

TEST(CursorChanges, RefusedPostKeepsTheStateAndTheValues) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), five()), 3);
    t.table.Insert();
    t.table.FieldByName("ZNAK").SetAsString("SP3C");
    t.table.FieldByName("ADRES").SetAsString("Gdańsk");
    // SP3C is already taken, so Post throws, stays in dsInsert and keeps the typed values so the
    // callsign can be corrected.
    EXPECT_THROW(t.table.Post(), engine::EDBEngineError);
    EXPECT_EQ(t.table.State(), TDataSetState::dsInsert);
    EXPECT_EQ(t.current("ADRES"), "Gdańsk");
    t.table.FieldByName("ZNAK").SetAsString("SP3D");
    t.table.Post();
    EXPECT_EQ(t.current(), "SP3D");
}

TEST(CursorChanges, CharacterOutsideTheCodePageIsRefusedWhenWritten) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), five()), 3);
    t.table.Edit();
    // The text cannot be written in the table's code page, so the value is refused when set and
    // the field keeps its null value.
    EXPECT_THROW(t.table.FieldByName("ADRES").SetAsString("Москва"), engine::EDBEngineError);
    EXPECT_FALSE(t.table.Modified());
    EXPECT_EQ(t.current("ADRES"), std::nullopt);
}

TEST(CursorChanges, DeleteRules) {
    TempDir dir;
    auto path = make_station_table(dir.path(), five());
    BoundTable t(path, 3);

    // While a new record is pending, Delete drops it and deletes nothing.
    t.table.Insert();
    // Only the pending new row is dropped; the window returns to SP1A in the top row.
    t.table.Delete();
    EXPECT_EQ(t.window(), "[SP1A] SP2B SP3C");

    // While editing, Delete deletes the record and drops the changes.
    t.table.Next();
    t.table.Edit();
    t.table.FieldByName("ADRES").SetAsString("changed");
    t.table.Delete();
    EXPECT_EQ(t.table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t.window(), "SP1A [SP3C] SP4D");  // the next one becomes current

    // The last record deleted: the previous becomes current.
    t.table.Last();
    // Deleting SP5E, the last record, makes SP4D current without setting EOF.
    t.table.Delete();
    EXPECT_EQ(t.window(), "SP1A SP3C [SP4D]");
    EXPECT_FALSE(t.table.Eof());

    // The callsign of a deleted station may be used again.
    t.table.Insert();
    t.table.FieldByName("ZNAK").SetAsString("SP5E");
    // SP5E was deleted, so its callsign no longer violates the unique key.
    EXPECT_NO_THROW(t.table.Post());
}

TEST(CursorChanges, DeletingTheOnlyRecordLeavesAnEmptyTable) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), {{"SP1A"}}), 3);
    t.table.Delete();
    EXPECT_TRUE(t.table.IsEmpty());
    EXPECT_TRUE(t.table.Bof());
    EXPECT_TRUE(t.table.Eof());
    // A second Delete on the now empty table fails with the cursor's own message.
    EXPECT_EQ(database_error_of([&] { t.table.Delete(); }),
              "Table1: Cannot perform this operation on an empty dataset");
}

TEST(CursorChanges, PostWhileBrowsingFails) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), five()));
    EXPECT_EQ(database_error_of([&] { t.table.Post(); }),
              "Table1: Dataset not in edit or insert mode");
}

TEST(CursorChanges, RefreshShowsWhatOthersWrote) {
    TempDir dir;
    auto path = make_station_table(dir.path(), five());
    BoundTable t(path, 3);
    t.table.Next();
    {
        auto other = engine::Table::open(path);
        // The current record is removed and SP0Z is appended; SP0Z sorts first because '0' comes
        // before '1'.
        other.remove(2);  // SP2B, the current one
        auto record = other.blank_record();
        record.set(0, "SP0Z");
        other.append(record);
    }
    t.table.Refresh();
    // Refresh cannot stay on the removed SP2B, so the next station, SP3C, becomes current in the
    // same middle row.
    EXPECT_EQ(t.window(), "SP1A [SP3C] SP4D");
    t.table.First();
    EXPECT_EQ(t.current(), "SP0Z");
}

TEST(CursorChanges, ClosingDropsPendingChangesAndReleasesTheLock) {
    TempDir dir;
    auto path = make_station_table(dir.path(), five());
    {
        BoundTable t(path);
        t.table.Edit();
        t.table.FieldByName("ADRES").SetAsString("never saved");
        // Close drops the typed address and makes the cursor inactive.
        t.table.Close();
        EXPECT_EQ(t.table.State(), TDataSetState::dsInactive);
    }
    {
        BoundTable t(path);
        t.table.Insert();
        t.table.FieldByName("ZNAK").SetAsString("SP9NEW");
    }  // destroyed while inserting
    auto table = engine::Table::open(path);
    // Neither the edited address nor the pending SP9NEW reached the file, and the lock from the
    // edit has been released.
    EXPECT_EQ(table.read(1).get(1), std::nullopt);
    EXPECT_EQ(table.record_count(), 5u);
    EXPECT_NO_THROW(table.lock_record(1));
}

}  // namespace
}  // namespace station::testing

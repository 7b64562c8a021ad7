// Appends, key updates and deletes through the unique tag: what is refused, what is kept, and
// that a refused write leaves both files exactly as they were.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

class UniqueTag : public ::testing::Test {
  protected:
    void SetUp() override {
        // The unique ZNAK tag of the station table holds these three callsigns as records 1 to 3.
        path_ = testing::make_station_table(dir_, {"SP9ABC", "SQ5XYZ", "3Z6AB"});
        table_.emplace(Table::open(path_));
    }
    // Both files joined, so one comparison shows whether a refused write touched either.
    std::string files() const {
        return testing::read_file(path_) + testing::read_file(dir_ / "stacje/SP.MDX");
    }
    std::vector<std::string> order() { return testing::callsigns_in_order(*table_); }

    ScratchFolder dir_;
    std::filesystem::path path_;
    std::optional<Table> table_;
};

TEST_F(UniqueTag, ExactDuplicateIsRefusedBeforeAnythingIsWritten) {
    const std::string before = files();
    try {
        table_->append(testing::station(*table_, "SP9ABC"));
        FAIL() << "duplicate accepted";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::KeyViolation);
        // The message lists the index, the key and the table, in that order, after the
        // description.
        EXPECT_EQ(std::string(e.what()),
                  "Key violation.\nIndex: ZNAK\nKey: SP9ABC\nTable: " + path_.string());
    }
    EXPECT_EQ(files(), before);
    // A key update onto another record's key is refused the same way.
    EXPECT_THROW(table_->update(2, table_->read(2), testing::station(*table_, "SP9ABC")),
                 EDBEngineError);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(table_->read(2).get(0), "SQ5XYZ");
}

TEST_F(UniqueTag, KeysDifferingInLetterCaseAreDifferentKeys) {
    table_->append(testing::station(*table_, "sp9abc"));
    table_->append(testing::station(*table_, "Sp9AbC"));
    // Upper case sorts before lower case: keys compare as code-page bytes.
    EXPECT_EQ(order(), (std::vector<std::string>{"3Z6AB", "SP9ABC", "SQ5XYZ", "Sp9AbC", "sp9abc"}));
}

TEST_F(UniqueTag, DeletedCallsignMayBeUsedAgain) {
    EXPECT_TRUE(table_->remove(1));
    EXPECT_EQ(order(), (std::vector<std::string>{"3Z6AB", "SQ5XYZ"}));
    const uint32_t recno = table_->append(testing::station(*table_, "SP9ABC"));
    // The deleted record 1 still takes its place in the file, so the new record comes after all
    // three as record 4.
    EXPECT_EQ(recno, 4u);
    EXPECT_EQ(order(), (std::vector<std::string>{"3Z6AB", "SP9ABC", "SQ5XYZ"}));
    // The deleted record stays in the file, marked.
    EXPECT_TRUE(table_->read(1).deleted());
    EXPECT_TRUE(check(path_).empty());
}

TEST_F(UniqueTag, RemovingTwiceIsNoErrorAndWritesNothing) {
    EXPECT_TRUE(table_->remove(2));
    const std::string before = files();
    // The second remove returns false and must write nothing, not even the change counter.
    EXPECT_FALSE(table_->remove(2));
    EXPECT_EQ(files(), before);
}

TEST_F(UniqueTag, UpdateWithTheSameKeyLeavesTheIndexAlone) {
    const std::string index_before = testing::read_file(dir_ / "stacje/SP.MDX");
    Record after = table_->read(2);
    after.set(1, "ul. Nowa 1, 00-001 Warszawa");
    table_->lock_record(2);
    // The update is given the record as read and the new one. With an unchanged key, the index
    // file must stay byte for byte the same.
    table_->update(2, table_->read(2), after);
    table_->unlock_record(2);
    EXPECT_EQ(testing::read_file(dir_ / "stacje/SP.MDX"), index_before);
    EXPECT_EQ(Table::open(path_).read(2).get(1), "ul. Nowa 1, 00-001 Warszawa");
}

// Other programs learn of a change from the tag's change counter (byte 20 of its header).
TEST_F(UniqueTag, EveryKeyChangeBumpsTheTagsChangeCounter) {
    const auto counter = [&] {
        // The counter is one byte. The expected value is cast to uint8_t, so 255 going to 0 passes
        // just as the file byte wraps.
        return static_cast<uint8_t>(testing::read_file(dir_ / "stacje/SP.MDX")[2048 + 20]);
    };
    const std::function<void()> writes[] = {
        [&] { table_->append(testing::station(*table_, "SR1NEW")); },
        [&] { table_->update(2, table_->read(2), testing::station(*table_, "SQ5ABC")); },
        [&] { table_->remove(3); },
    };
    for (const auto& write : writes) {
        const uint8_t before = counter();
        write();
        EXPECT_EQ(counter(), static_cast<uint8_t>(before + 1));
    }
}

TEST_F(UniqueTag, UpdatedKeyMovesTheRecordInTagOrder) {
    table_->update(1, table_->read(1), testing::station(*table_, "SR1ZZZ"));
    EXPECT_EQ(order(), (std::vector<std::string>{"3Z6AB", "SQ5XYZ", "SR1ZZZ"}));
    // Blank key: a record without a callsign sorts first.
    table_->update(3, table_->read(3), testing::station(*table_, std::nullopt));
    EXPECT_EQ(order(), (std::vector<std::string>{"", "SQ5XYZ", "SR1ZZZ"}));
    EXPECT_TRUE(check(path_).empty());
}

TEST_F(UniqueTag, BlankKeyIsAKeyLikeAnyOther) {
    table_->append(table_->blank_record());
    // The first blank record already holds the blank key, so the unique tag refuses a second one.
    EXPECT_THROW(table_->append(table_->blank_record()), EDBEngineError);
    EXPECT_EQ(order().front(), "");
}

TEST_F(UniqueTag, UpdateOfARecordDeletedByAnotherUserIsRefused) {
    const Record before = table_->read(2);
    // A second handle deletes record 2 after this one read it, so the update finds it gone.
    Table::open(path_).remove(2);
    try {
        table_->update(2, before, testing::station(*table_, "SQ5NEW"));
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordDeleted);
    }
}

TEST_F(UniqueTag, RecordOfAnotherLayoutIsRefused) {
    ScratchFolder other;
    // A table with a single field; records built from its layout do not match the station layout.
    create(other / "x.dbf", {{"A", 'C', 3, 0, 0}});
    Table small = Table::open(other / "x.dbf");
    EXPECT_THROW(table_->append(small.blank_record()), EDBEngineError);
}

// Other software may keep the keys of deleted records (dBASE does, until the table is packed).
TEST(ForeignTables, KeysOfDeletedRecordsAreSkippedAndMakeWayForTheCallsign) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B", "SP3C"});
    std::string dbf = testing::read_file(path);
    // Same arithmetic as Files::record_at: header length plus one record length gives the first
    // byte of record 2, the deletion flag. Only the dbf is rewritten, so record 2's key stays in
    // the index.
    dbf[193 + 91 * 1] = '*';  // record 2 deleted, its key left in the index
    testing::write_file(path, dbf);

    Table table = Table::open(path);
    EXPECT_EQ(testing::callsigns_in_order(table), (std::vector<std::string>{"SP1A", "SP3C"}));
    EXPECT_EQ(testing::callsigns_in_reverse(table), (std::vector<std::string>{"SP1A", "SP3C"}));
    EXPECT_FALSE(table.locate_case_insensitive(*table.find_tag("ZNAK"), 0, "sp2b"));
    EXPECT_TRUE(testing::faults(path).empty());

    // The key left by deleted record 2 does not block SP2B. The new record is number 4, after the
    // three in the file.
    EXPECT_EQ(table.append(testing::station(table, "SP2B")), 4u);
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1A", "SP2B", "SP3C"}));
    EXPECT_TRUE(check(path).empty());
}

// A record past the count is what an append cut short after its record leaves. It is not
// shown, never overwritten, and reindex counts it in.
TEST(ForeignTables, ARecordPastTheCountIsKeptUntilReindexCountsItIn) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B", "SP3C", "SP4D"});
    std::string dbf = testing::read_file(path);
    // The count is a little-endian number at byte 4, so setting its low byte lowers it from 4 to
    // 3. Record 4 and its key stay, past the count.
    dbf[4] = 3;
    testing::write_file(path, dbf);
    const std::string mdx = testing::read_file(dir / "stacje/SP.MDX");

    Table table = Table::open(path);
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1A", "SP2B", "SP3C"}));
    EXPECT_FALSE(table.locate_case_insensitive(*table.find_tag("ZNAK"), 0, "SP4D"));
    try {
        table.append(testing::station(table, "SP5E"));
        ADD_FAILURE() << "appended over a record past the count";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::HeaderCorrupt);
        // The refusal points the user to reindex as the way out.
        EXPECT_NE(std::string(e.what()).find("reindex"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testing::read_file(path), dbf);
    EXPECT_EQ(testing::read_file(dir / "stacje/SP.MDX"), mdx);

    const ReindexReport report = reindex(path);
    ASSERT_TRUE(report.count_restored);
    // The count went from the 3 the header held to the 4 records the file holds.
    EXPECT_EQ(*report.count_restored, std::make_pair(3u, 4u));
    // The open handle must re-read the files before it sees record 4.
    table.refresh();
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1A", "SP2B", "SP3C", "SP4D"}));
    // SP4D is now counted in and indexed, so the unique tag refuses it. The next free record
    // number is 5.
    EXPECT_THROW(table.append(testing::station(table, "SP4D")), EDBEngineError);
    EXPECT_EQ(table.append(testing::station(table, "SP5E")), 5u);
    EXPECT_TRUE(check(path).empty());
}

}  // namespace
}  // namespace engine

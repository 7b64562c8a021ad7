// Two handles on one table, as two programs sharing it: one has read the index (its blocks are
// cached, a cursor stands on an entry), the other changes the files. Every read of the first
// handle must then see the files as they are now, and its writes must judge keys by them.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_error.h"
#include "engine/record_batch.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"
#include "tests/support/station_tables.h"

namespace engine {
namespace {

using testing::ScratchFolder;

// Record number of the live record holding `callsign`, read from the records alone.
uint32_t record_of(Table& table, const std::string& callsign) {
    for (uint32_t r = 1; r <= table.record_count(); ++r) {
        const Record record = table.read(r);
        if (!record.deleted() && record.get(0) == callsign) return r;
    }
    return 0;
}

struct OtherWriter {
    const char* name;
    std::function<void(const std::filesystem::path&)> write;
    std::optional<std::string> made_live;  // a callsign the write gave a live record
};

void PrintTo(const OtherWriter& w, std::ostream* os) {
    *os << w.name;
}

const OtherWriter kWriters[] = {
    {"AppendAtTheEnd",
     [](auto& p) {
         Table t = Table::open(p);
         t.append(testing::station(t, "SZ9NEW"));
     },
     "SZ9NEW"},
    {"AppendNextToTheCursor",
     [](auto& p) {
         Table t = Table::open(p);
         t.append(testing::station(t, "SP0100A"));
     },
     "SP0100A"},
    // Enough keys to split leaves and branches under the cached blocks.
    {"AppendsSplittingLeaves",
     [](auto& p) {
         Table t = Table::open(p);
         for (int i = 0; i < 150; ++i)
             t.append(testing::station(
                 t, "SP0100" + std::string(1, char('A' + i % 26)) + std::to_string(i / 26)));
     },
     "SP0100C3"},
    {"RenameOfTheCursorsRecord",
     [](auto& p) {
         Table t = Table::open(p);
         t.update(101, t.read(101), testing::station(t, "SQ0000X"));
     },
     "SQ0000X"},
    {"RenameNearTheCursor",
     [](auto& p) {
         Table t = Table::open(p);
         t.update(99, t.read(99), testing::station(t, "SP0100B"));
     },
     "SP0100B"},
    {"DeleteOfTheCursorsRecord", [](auto& p) { Table::open(p).remove(101); }, std::nullopt},
    // A batch large next to the table: a new tree is built and linked at the root, and every
    // other block of the old one is freed, the cached ones included.
    {"MergedBatchFreeingTheCachedBlocks",
     [](auto& p) {
         Table t = Table::open(p);
         RecordBatch batch(t.blank_record().layout());
         for (int i = 0; i < 150; ++i)
             batch.add(testing::station(t, "SO" + std::to_string(1000 + i)));
         std::vector<uint32_t> recnos;
         t.append_all(batch, recnos);
     },
     "SO1149"},
    // A rebuilt index is a new file under the old name.
    {"DeleteThenReindex",
     [](auto& p) {
         Table::open(p).remove(60);
         reindex(p);
     },
     std::nullopt},
};

class WhileAnotherHandleWrites : public ::testing::TestWithParam<OtherWriter> {};

TEST_P(WhileAnotherHandleWrites, ReadsSeeTheFilesAsTheyAreNow) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, test_support::numbered_callsigns("SP", 200));
    Table mine = Table::open(path);
    const TagHandle tag = *mine.find_tag("ZNAK");
    // Fill the cache and stand on SP0100 (record 101).
    testing::callsigns_in_order(mine);
    ASSERT_TRUE(mine.locate_case_insensitive(tag, 0, "sp0150"));
    IndexCursor standing = mine.cursor(tag);
    const Entry stood_on = {mine.key_of(tag, mine.read(101)), 101};
    ASSERT_TRUE(standing.seek(stood_on));

    GetParam().write(path);

    Table fresh = Table::open(path);
    const auto expected = testing::callsigns_in_order(fresh);
    EXPECT_EQ(testing::callsigns_in_order(mine), expected);
    EXPECT_EQ(testing::callsigns_in_reverse(mine), expected);
    // A search finds every station as the record that holds it.
    for (const std::string& callsign : expected) {
        const auto found = mine.locate_case_insensitive(tag, 0, callsign);
        ASSERT_TRUE(found) << callsign;
        EXPECT_EQ(mine.read(found->recno).get(0), callsign);
    }
    // The cursor that stood still moves to the neighbour that is there now.
    IndexCursor reference = fresh.cursor(tag);
    ASSERT_TRUE(reference.seek(stood_on));
    if (reference.entry() == stood_on) {
        ASSERT_TRUE(reference.next());
    }
    ASSERT_TRUE(standing.next());
    EXPECT_EQ(standing.entry(), reference.entry());

    // Keys the other handle made live are taken, for appends and key updates alike.
    if (const auto& taken = GetParam().made_live) {
        const std::string files =
            testing::read_file(path) + testing::read_file(dir / "stacje/SP.MDX");
        EXPECT_THROW(mine.append(testing::station(mine, *taken)), EDBEngineError);
        EXPECT_THROW(mine.update(1, mine.read(1), testing::station(mine, *taken)), EDBEngineError);
        EXPECT_EQ(testing::read_file(path) + testing::read_file(dir / "stacje/SP.MDX"), files);
    }
    for (const auto& f : testing::faults(path)) ADD_FAILURE() << f.text;
}

INSTANTIATE_TEST_SUITE_P(Shared, WhileAnotherHandleWrites, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// The first fault found by users sharing a table: a key update posted after another program
// appended the same callsign erased that program's key.
TEST(SharedTable, AKeyUpdateAfterAnotherProgramAppendedTheKeyIsRefusedAndKeepsBoth) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B", "SP3C"});
    Table program = Table::open(path);
    program.lock_record(1);
    const Record before = program.read(1);
    {
        Table tool = Table::open(path);
        tool.append(testing::station(tool, "SP7NOWA"));
    }
    const std::string files = testing::read_file(path) + testing::read_file(dir / "stacje/SP.MDX");
    try {
        program.update(1, before, testing::station(program, "SP7NOWA"));
        ADD_FAILURE() << "the second SP7NOWA was written";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::KeyViolation);
    }
    EXPECT_EQ(testing::read_file(path) + testing::read_file(dir / "stacje/SP.MDX"), files);
    Table fresh = Table::open(path);
    const auto found = fresh.locate_case_insensitive(*fresh.find_tag("ZNAK"), 0, "SP7NOWA");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->recno, 4u);
    EXPECT_EQ(record_of(fresh, "SP1A"), 1u);
    EXPECT_TRUE(check(path).empty());
}

// Records another program appended are read as soon as an entry leads to them, although the
// count this handle read at open was lower.
// 256 changes of the index that neither take nor free a block bring its one-byte change
// counter round to where it was: a handle that read the index before must see them all the
// same, and never take one station for another.
TEST(SharedTable, ChangesThatBringTheCounterRoundAreSeen) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, test_support::numbered_callsigns("SP", 200));
    Table mine = Table::open(path);
    const TagHandle tag = *mine.find_tag("ZNAK");
    testing::callsigns_in_order(mine);  // every leaf read and kept
    {
        Table other = Table::open(path);
        // Record 101 (SP0100) renamed back and forth inside its leaf, the last time for good.
        for (int i = 0; i < 256; ++i)
            other.update(101, other.read(101),
                         testing::station(other, i == 255     ? "SP0100B"
                                                 : i % 2 == 0 ? "SP0100A"
                                                              : "SP0100"));
    }
    Table fresh = Table::open(path);
    EXPECT_EQ(testing::callsigns_in_order(mine), testing::callsigns_in_order(fresh));
    const auto found = mine.locate_case_insensitive(tag, 0, "SP0100B");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->recno, 101u);
    EXPECT_FALSE(mine.locate_case_insensitive(tag, 0, "SP0100"));
    IndexCursor cursor = mine.cursor(tag);
    ASSERT_TRUE(cursor.seek({mine.key_of(tag, testing::station(mine, "SP0100")), 0}));
    EXPECT_EQ(mine.read(cursor.entry().recno).get(0), "SP0100B");
}

TEST(SharedTable, RecordsAppendedElsewhereAreReadableAtOnce) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    Table mine = Table::open(path);
    {
        Table other = Table::open(path);
        other.append(testing::station(other, "SP2B"));
    }
    EXPECT_EQ(mine.read(2).get(0), "SP2B");
    EXPECT_EQ(testing::callsigns_in_order(mine), (std::vector<std::string>{"SP1A", "SP2B"}));
    EXPECT_EQ(mine.record_count(), 2u);
}

}  // namespace
}  // namespace engine

// What writes do on tables that an earlier write left half-done or that are damaged, and how
// reindex mends them: no station is ever lost, and nothing is made worse.
#include <gtest/gtest.h>

#include <functional>

#include "engine/byte_order.h"
#include "engine/engine_error.h"
#include "engine/io_faults.h"
#include "engine/record_batch.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::code_of;
using testing::ScratchFolder;

std::string both_files(const ScratchFolder& dir) {
    return testing::read_file(dir / "stacje/sp.dbf") + testing::read_file(dir / "stacje/SP.MDX");
}

// A table of full leaves, so that the next key splits one and takes a block.
std::filesystem::path full_leaves(const ScratchFolder& dir, int count) {
    std::filesystem::create_directories(dir / "stacje");
    const auto path = dir / "stacje/sp.dbf";
    BulkLoader loader(path, testing::station_fields(), TagSpec{"ZNAK", "ZNAK", true});
    for (int i = 0; i < count; ++i) {
        Record r = loader.blank_record();
        r.set(0, "SP" + std::to_string(1000 + i));
        loader.add(r);
    }
    loader.finish();
    return path;
}

TEST(InterruptedAppend, TheNextWriterAddsTheMissingKeyInsteadOfASecondCopy) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    {
        Table table = Table::open(path);
        // Record and count are written, the process dies before the key.
        io_faults::set_write_budget(2);
        EXPECT_THROW(table.append(testing::station(table, "SP9NEW")), io_faults::SimulatedCrash);
        io_faults::set_write_budget(std::nullopt);
    }
    Table table = Table::open(path);
    EXPECT_EQ(table.record_count(), 3u);
    EXPECT_EQ(code_of([&] { table.append(testing::station(table, "SP9NEW")); }),
              ErrorCode::KeyViolation);
    EXPECT_EQ(table.record_count(), 3u);
    const auto found = table.locate_case_insensitive(*table.find_tag("ZNAK"), 0, "sp9new");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->recno, 3u);
    EXPECT_TRUE(check(path).empty());
}

// dBASE's unique tags leave a second record with a key out of the index. Such a record stays
// as it is; its key keeps refusing further copies, and reindex names the pair.
TEST(InterruptedAppend, ADuplicateLeftOutOfTheIndexStaysOutAndIsReported) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    {
        // Another program's append of a second SP1A, without a key.
        std::string dbf = testing::read_file(path);
        std::string record = dbf.substr(193, 91);
        dbf.insert(193 + 2 * 91, record);
        dbf[4] = 3;
        testing::write_file(path, dbf);
    }
    Table table = Table::open(path);
    EXPECT_EQ(table.append(testing::station(table, "SP3C")), 4u);
    EXPECT_EQ(code_of([&] { table.append(testing::station(table, "SP1A")); }),
              ErrorCode::KeyViolation);
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1A", "SP2B", "SP3C"}));

    const ReindexReport report = reindex(path);
    ASSERT_EQ(report.duplicates.size(), 1u);
    EXPECT_EQ(report.duplicates[0].tag, "ZNAK");
    EXPECT_EQ(report.duplicates[0].key, "SP1A");
    EXPECT_EQ(report.duplicates[0].indexed, 1u);
    EXPECT_EQ(report.duplicates[0].left_out, (std::vector<uint32_t>{3}));
    // Deleting one of the pair resolves it.
    table.refresh();
    EXPECT_TRUE(table.remove(1));
    EXPECT_TRUE(reindex(path).duplicates.empty());
    table.refresh();
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1A", "SP2B", "SP3C"}));
    EXPECT_TRUE(check(path).empty());
}

// A write that fails is taken back whichever of its writes fails: the files are as they were
// and the table takes the write afterwards.
struct FailingWrite {
    const char* name;
    std::function<void(Table&)> write;  // on the table of full_leaves(63 * 3)
    uint32_t adds;                      // records the write adds when it goes through
    const char* taken_back;             // what the error says
    // The index file comes back byte for byte (a tree change puts back the blocks it wrote,
    // but leaves the file longer by a new block it wrote past the end).
    bool index_byte_for_byte;
};

void PrintTo(const FailingWrite& c, std::ostream* os) {
    *os << c.name;
}

const FailingWrite kFailingWrites[] = {
    // An append that splits a leaf.
    {"Append", [](Table& t) { t.append(testing::station(t, "SP1000A")); }, 1,
     "The record was not added.", false},
    // A batch merged into the index: records, new blocks, count, root, tag header, freed blocks.
    {"BatchMergedIntoTheIndex",
     [](Table& t) {
         RecordBatch batch(t.blank_record().layout());
         for (int i = 0; i < 100; ++i)
             batch.add(testing::station(t, "SP" + std::to_string(1000 + 2 * i) + "A"));
         std::vector<uint32_t> recnos;
         t.append_all(batch, recnos);
     },
     100, "The records were not added.", true},
};

class FailedWrite : public ::testing::TestWithParam<FailingWrite> {};

TEST_P(FailedWrite, IsTakenBackByteForByteWhicheverWriteFails) {
    ScratchFolder dir;
    const auto path = full_leaves(dir, 63 * 3);
    const std::string dbf = testing::read_file(path);
    const std::string mdx = testing::read_file(dir / "stacje/SP.MDX");
    // Count the writes.
    long steps = 0;
    {
        ScratchFolder scratch;
        const auto copy = full_leaves(scratch, 63 * 3);
        Table table = Table::open(copy);
        io_faults::set_write_budget(std::nullopt);
        GetParam().write(table);
        steps = io_faults::writes_made();
    }
    ASSERT_GT(steps, 4);
    for (long failing = 0; failing < steps; ++failing) {
        SCOPED_TRACE("write " + std::to_string(failing) + " of " + std::to_string(steps) +
                     " fails");
        testing::write_file(path, dbf);
        testing::write_file(dir / "stacje/SP.MDX", mdx);
        Table table = Table::open(path);
        const auto before = testing::callsigns_in_order(table);
        io_faults::set_failing_write(failing);
        try {
            GetParam().write(table);
            ADD_FAILURE() << "the write went through";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.code(), ErrorCode::WriteError);
            EXPECT_NE(std::string(e.what()).find(GetParam().taken_back), std::string::npos)
                << e.what();
        }
        io_faults::set_failing_write(std::nullopt);
        EXPECT_TRUE(testing::read_file(path) == dbf);
        if (GetParam().index_byte_for_byte) {
            EXPECT_TRUE(testing::read_file(dir / "stacje/SP.MDX") == mdx);
        }
        EXPECT_EQ(table.record_count(), 63u * 3);
        EXPECT_EQ(testing::callsigns_in_order(table), before);
        EXPECT_EQ(testing::callsigns_in_reverse(table), before);
        // The index was put back too: nothing for reindex to mend.
        for (const auto& f : testing::faults(path)) ADD_FAILURE() << f.text;
        GetParam().write(table);
        EXPECT_EQ(table.record_count(), 63u * 3 + GetParam().adds);
        for (const auto& f : testing::faults(path)) ADD_FAILURE() << f.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Repair, FailedWrite, ::testing::ValuesIn(kFailingWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// A free list whose head is a block still in the tree would give that block two owners.
TEST(DamagedIndex, AFreeListHeadInTheTreeMakesTheTableReadOnlyUntilReindex) {
    ScratchFolder dir;
    const auto path = full_leaves(dir, 63 * 3);
    const auto mdx = dir / "stacje/SP.MDX";
    Table opened_before = Table::open(path);
    {
        std::string index = testing::read_file(mdx);
        const uint32_t root = get_u32(index, 2048);
        const uint32_t first_leaf = get_u32(index, root * 512 + 8);
        put_u32(index, 36, first_leaf);
        put_u32(index, 40, 1);
        testing::write_file(mdx, index);
    }
    const std::string files = both_files(dir);

    Table table = Table::open(path);
    EXPECT_TRUE(table.read_only());
    EXPECT_EQ(code_of([&] { table.append(testing::station(table, "SP1000A")); }),
              ErrorCode::ReadOnlyTable);
    // A handle that opened the table earlier finds the damage when it needs a block, and
    // writes nothing more from then on.
    EXPECT_EQ(code_of([&] { opened_before.append(testing::station(opened_before, "SP1000A")); }),
              ErrorCode::IndexCorrupt);
    EXPECT_TRUE(opened_before.read_only());
    EXPECT_EQ(code_of([&] { opened_before.remove(5); }), ErrorCode::ReadOnlyTable);
    EXPECT_EQ(both_files(dir), files);
    EXPECT_FALSE(testing::faults(path).empty());

    reindex(path);
    EXPECT_TRUE(check(path).empty());
    Table mended = Table::open(path);
    EXPECT_FALSE(mended.read_only());
    mended.append(testing::station(mended, "SP1000A"));
    EXPECT_TRUE(check(path).empty());
}

// Other programs do not keep an index the table does not name; neither do we write past it.
TEST(DamagedIndex, AnIndexFileTheTableDoesNotNameIsNotLeftBehind) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    std::string dbf = testing::read_file(path);
    dbf[28] = 0;
    testing::write_file(path, dbf);
    Table table = Table::open(path);
    EXPECT_TRUE(table.read_only());
    EXPECT_EQ(code_of([&] { table.append(testing::station(table, "SP2B")); }),
              ErrorCode::ReadOnlyTable);
}

}  // namespace
}  // namespace engine

// Appending many records at once: a batch large next to the table is merged into the index in
// one pass, a small one goes in record by record. Either way the same records go in and the
// same are refused, the index stays sound, and other handles see the new records.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/byte_order.h"
#include "engine/engine_error.h"
#include "engine/io_faults.h"
#include "engine/record_batch.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

RecordBatch batch_of(const Table& table, const std::vector<std::string>& callsigns) {
    RecordBatch batch(table.blank_record().layout());
    for (const auto& c : callsigns) batch.add(testing::station(table, c));
    return batch;
}

std::vector<uint32_t> append_all(Table& table, const std::vector<std::string>& callsigns) {
    std::vector<uint32_t> recnos;
    table.append_all(batch_of(table, callsigns), recnos);
    return recnos;
}

std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(10000 + i));
    return out;
}

// Marks record `recno` deleted in the file alone, as another program does: its key stays in
// the index until the key is used again.
void delete_behind_the_index(const std::filesystem::path& dbf, uint32_t recno) {
    std::string bytes = testing::read_file(dbf);
    const size_t offset = get_u16(bytes, 8) + size_t{recno - 1} * get_u16(bytes, 10);
    bytes[offset] = '*';
    testing::write_file(dbf, bytes);
}

std::vector<std::string> sorted(std::vector<std::string> callsigns) {
    std::sort(callsigns.begin(), callsigns.end());
    return callsigns;
}

struct Way {
    const char* name;
    int others;  // stations in the table besides SP1LIVE and SP2GONE
    bool merged;
};

void PrintTo(const Way& way, std::ostream* os) {
    *os << way.name;
}

class EitherWay : public ::testing::TestWithParam<Way> {};

TEST_P(EitherWay, RefusesKeysOfLiveRecordsAndSecondCopiesAndTakesStaleOnes) {
    ScratchFolder dir;
    std::vector<std::string> stations = {"SP1LIVE", "SP2GONE"};
    for (const auto& c : numbered("SQ", GetParam().others)) stations.push_back(c);
    const auto path = testing::make_station_table(dir, stations);
    delete_behind_the_index(path, 2);
    Table table = Table::open(path);
    const uint32_t count = table.record_count();

    io_faults::set_write_budget(std::nullopt);
    const auto recnos =
        append_all(table, {"SP5NEW", "SP1LIVE", "SP2GONE", "SP6TWICE", "SP6TWICE", "SP0FIRST"});
    const long writes = io_faults::writes_made();
    EXPECT_EQ(recnos, (std::vector<uint32_t>{count + 1, 0, count + 2, count + 3, 0, count + 4}));
    EXPECT_EQ(table.record_count(), count + 4);
    // A merge writes a handful of large blocks; record by record takes several writes each.
    if (GetParam().merged)
        EXPECT_LT(writes, 12);
    else
        EXPECT_GT(writes, 4 * 4);

    for (const auto& f : testing::faults(path)) ADD_FAILURE() << f.text;
    stations.erase(stations.begin() + 1);
    for (const char* c : {"SP5NEW", "SP2GONE", "SP6TWICE", "SP0FIRST"}) stations.push_back(c);
    EXPECT_EQ(testing::callsigns_in_order(table), sorted(stations));
    EXPECT_EQ(testing::callsigns_in_reverse(table), sorted(stations));
    // The key SP2GONE now stands for the new record alone.
    const auto found = table.locate_case_insensitive(*table.find_tag("ZNAK"), 0, "sp2gone");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->recno, count + 2);
}

INSTANTIATE_TEST_SUITE_P(Batch, EitherWay,
                         ::testing::Values(Way{"MergedIntoASmallTable", 0, true},
                                           Way{"RecordByRecordIntoALargeOne", 400, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppendAll, IntoAnEmptyTableMakesAsCompactAnIndexAsARebuild) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {});
    Table table = Table::open(path);
    append_all(table, numbered("SP", 63 * 40 + 5));
    const auto built = testing::index_shape(dir / "stacje/SP.MDX");
    reindex(path);
    const auto rebuilt = testing::index_shape(dir / "stacje/SP.MDX");
    EXPECT_EQ(built.page_count, rebuilt.page_count);
    EXPECT_EQ(built.height, rebuilt.height);
    EXPECT_EQ(built.free_blocks, 0u);
    EXPECT_TRUE(check(path).empty());
}

TEST(AppendAll, MergingFreesTheOldTreesBlocksForLaterWrites) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {});
    Table table = Table::open(path);
    append_all(table, numbered("SP", 63 * 40));
    const auto first = testing::index_shape(dir / "stacje/SP.MDX");
    append_all(table, numbered("SQ", 63 * 40));
    const auto second = testing::index_shape(dir / "stacje/SP.MDX");
    // The old leaves and branch went onto the free list; the root stayed where it was.
    EXPECT_EQ(second.free_blocks, (first.page_count - 8) / 2);
    EXPECT_TRUE(check(path).empty());
    // The list holds free blocks only: a table opened on it may be written.
    EXPECT_EQ(Table::open(path).read_only_reason(), std::nullopt);
    // Single writes take the freed blocks before the file grows.
    for (const auto& c : numbered("SR", 200)) table.append(testing::station(table, c));
    EXPECT_EQ(testing::index_shape(dir / "stacje/SP.MDX").page_count, second.page_count);
    EXPECT_TRUE(check(path).empty());
}

TEST(AppendAll, AnotherHandleOnTheOldTreeFindsTheNewRecords) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, numbered("SP", 300));
    Table reader = Table::open(path);
    IndexCursor cursor = reader.cursor(*reader.find_tag("ZNAK"));
    ASSERT_TRUE(cursor.first());
    ASSERT_TRUE(cursor.next());
    const Entry stood_on = cursor.entry();

    Table writer = Table::open(path);
    append_all(writer, numbered("SP0", 300));

    // Its next step follows the new tree from where it stood.
    ASSERT_TRUE(cursor.next());
    EXPECT_GT(cursor.entry().key_bytes, stood_on.key_bytes);
    EXPECT_TRUE(reader.locate_case_insensitive(*reader.find_tag("ZNAK"), 0, "sp010299"));
    EXPECT_EQ(testing::callsigns_in_order(reader).size(), 600u);
}

TEST(AppendAll, WaitsForAnotherWritersLocksAndThenGivesUp) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    Table holder = Table::open(path);
    Table other = Table::open(path);
    const std::string before = testing::read_file(path);
    {
        Table::WriteBatch batch(holder);
        EXPECT_EQ(testing::code_of([&] {
                      append_all(other, {"SP2B", "SP3C"});
                  }),
                  ErrorCode::TableLocked);
    }
    EXPECT_EQ(testing::read_file(path), before);
    EXPECT_EQ(append_all(other, {"SP2B", "SP3C"}), (std::vector<uint32_t>{2, 3}));
}

TEST(AppendAll, CompletesAnAppendCutShortBeforeItsKey) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    {
        Table table = Table::open(path);
        io_faults::set_write_budget(2);  // the record and its count, not its key
        EXPECT_THROW(table.append(testing::station(table, "SP9CUT")), io_faults::SimulatedCrash);
        io_faults::set_write_budget(std::nullopt);
    }
    Table table = Table::open(path);
    EXPECT_EQ(append_all(table, {"SP9CUT", "SP3C"}), (std::vector<uint32_t>{0, 4}));
    EXPECT_TRUE(check(path).empty());
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1A", "SP2B", "SP3C", "SP9CUT"}));
}

TEST(AppendAll, NeverWritesOverRecordsPastTheCount) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    {
        Table table = Table::open(path);
        io_faults::set_write_budget(1);  // the record alone
        EXPECT_THROW(table.append(testing::station(table, "SP9CUT")), io_faults::SimulatedCrash);
        io_faults::set_write_budget(std::nullopt);
    }
    const std::string before = testing::read_file(path);
    Table table = Table::open(path);
    EXPECT_EQ(testing::code_of([&] { append_all(table, {"SP2B"}); }), ErrorCode::HeaderCorrupt);
    EXPECT_EQ(testing::read_file(path), before);
}

// An entry past the record count is what an append taken back by another program leaves; the
// record number is the batch's to use now.
TEST(AppendAll, DropsIndexEntriesPastTheRecordCount) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B", "SP3GONE"});
    std::string bytes = testing::read_file(path);
    const size_t third = get_u16(bytes, 8) + 2 * size_t{get_u16(bytes, 10)};
    put_u32(bytes, 4, 2);
    bytes.resize(third);
    bytes += '\x1A';
    testing::write_file(path, bytes);

    Table table = Table::open(path);
    EXPECT_EQ(append_all(table, {"SP4D", "SP5E"}), (std::vector<uint32_t>{3, 4}));
    for (const auto& f : testing::faults(path)) ADD_FAILURE() << f.text;
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1A", "SP2B", "SP4D", "SP5E"}));
}

ErrorCode code_of_append(Table& table, const std::string& callsign) {
    return testing::code_of([&] { table.append(testing::station(table, callsign)); });
}

// The live callsigns of the records, each as often as records hold it.
std::vector<std::string> live_callsigns(Table& table) {
    std::vector<std::string> out;
    table.scan_records([&](uint32_t, const Record& record) {
        if (!record.deleted()) out.push_back(record.get(0).value_or(""));
        return true;
    });
    std::sort(out.begin(), out.end());
    return out;
}

// An import killed part-way and run again stores every station once: the records a cut batch
// counted without indexing them are indexed by the next writer before it judges the batch's
// keys, so the second run refuses the stations the first one got in.
TEST(AppendAll, AnImportKilledPartWayAndRunAgainStoresEachStationOnce) {
    for (const int stations : {40, 3000}) {  // record by record, and merged
        SCOPED_TRACE(stations);
        ScratchFolder dir;
        const auto path = testing::make_station_table(dir, numbered("SP", 1000));
        const std::string dbf = testing::read_file(path);
        const std::string mdx = testing::read_file(dir / "stacje/SP.MDX");
        const auto batch = numbered("SQ", stations);
        io_faults::set_write_budget(std::nullopt);
        {
            Table table = Table::open(path);
            append_all(table, batch);
        }
        const long writes = io_faults::writes_made();
        auto expected = sorted(numbered("SP", 1000));
        for (const auto& c : batch) expected.push_back(c);
        std::sort(expected.begin(), expected.end());
        for (long cut = 0; cut < writes; ++cut) {
            SCOPED_TRACE("killed before write " + std::to_string(cut));
            testing::write_file(path, dbf);
            testing::write_file(dir / "stacje/SP.MDX", mdx);
            io_faults::set_write_budget(cut);
            EXPECT_THROW(
                {
                    Table table = Table::open(path);
                    append_all(table, batch);
                },
                io_faults::SimulatedCrash);
            io_faults::set_write_budget(std::nullopt);
            // A batch cut before it counted its records leaves them past the count, which
            // only reindex counts in; cut after, the run again completes it.
            Table table = Table::open(path);
            if (table.records_past_count() > 0) continue;
            append_all(table, batch);
            EXPECT_EQ(live_callsigns(table), expected);
            // Every live station in the index once (blocks a cut left on no list are check's
            // to report and reindex's to reclaim).
            for (const Finding& f : testing::faults(path))
                if (f.kind != Finding::Kind::Structure) ADD_FAILURE() << f.text;
        }
    }
}

// Another program appends records and counts them without keeping the index. Our next write
// indexes each of them whose key is free, and tells of the one whose key another holds.
TEST(AppendAll, RecordsOthersAppendedWithoutTheIndexAreIndexedByTheNextWrite) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, numbered("SP", 100));
    {
        std::string bytes = testing::read_file(path);
        Table shape = Table::open(path);
        const uint32_t count = get_u32(bytes, 4);
        bytes.pop_back();  // the end-of-file mark
        for (const char* callsign : {"SQ1OTH", "SP10005", "SQ2OTH"})
            bytes += testing::station(shape, std::string(callsign)).bytes();
        bytes += '\x1a';
        put_u32(bytes, 4, count + 3);
        testing::write_file(path, bytes);
    }
    Table table = Table::open(path);
    const TagHandle tag = *table.find_tag("ZNAK");
    EXPECT_FALSE(table.locate_case_insensitive(tag, 0, "SQ1OTH"));
    table.append(testing::station(table, "SQ3OURS"));
    for (const char* callsign : {"SQ1OTH", "SQ2OTH", "SQ3OURS", "SP10005"}) {
        const auto found = table.locate_case_insensitive(tag, 0, callsign);
        ASSERT_TRUE(found) << callsign;
        EXPECT_EQ(table.read(found->recno).get(0), callsign);
    }
    // SP10005 is record 6's; the copy stays out of the index, and is told of.
    EXPECT_EQ(table.locate_case_insensitive(tag, 0, "SP10005")->recno, 6u);
    const auto notes = table.take_notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("Record 102 (SP10005)"), std::string::npos) << notes[0];
    EXPECT_EQ(code_of_append(table, "SQ1OTH"), ErrorCode::KeyViolation);
}

}  // namespace
}  // namespace engine

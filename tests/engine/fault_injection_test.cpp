// Every write is cut short after each of its steps, as if the process died there. After each
// cut the table still opens, check() reports every disagreement between the records and the
// index (when it reports none, the index really does list exactly the live records), and
// reindex() repairs the index so that the table works as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/engine_error.h"
#include "engine/io_faults.h"
#include "engine/record_batch.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"
#include "tests/support/station_tables.h"

namespace engine {
namespace {

using testing::ScratchFolder;

// The callsigns of live records, sorted as the tag sorts them, read from the records alone.
std::vector<std::string> live_callsigns_sorted(Table& table) {
    std::vector<std::pair<std::string, std::string>> keyed;
    const TagHandle tag = *table.find_tag("ZNAK");
    for (uint32_t r = 1; r <= table.record_count(); ++r) {
        const Record record = table.read(r);
        if (!record.deleted())
            keyed.emplace_back(table.key_of(tag, record), record.get(0).value_or(""));
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> out;
    for (auto& [key, callsign] : keyed) out.push_back(callsign);
    return out;
}

struct CrashCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;  // builds the table
    std::function<void(const std::filesystem::path&)> write;    // the write that is cut short
    // Records of the cut write that a repair may count in: those written past the record
    // count before the cut.
    size_t may_count_in = 1;
    // The write only adds stations: every station the table had before must be there after.
    bool only_adds = false;
};

void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.name;
}

void bulk_table(const std::filesystem::path& path, int count) {
    std::filesystem::create_directories(path.parent_path());
    BulkLoader loader(path, testing::station_fields(), TagSpec{"ZNAK", "ZNAK", true});
    for (const auto& c : test_support::numbered_callsigns("SP", count)) {
        Record r = loader.blank_record();
        r.set(0, c);
        loader.add(r);
    }
    loader.finish();
}

void small_table(const std::filesystem::path& path, const std::vector<std::string>& callsigns) {
    std::filesystem::create_directories(path.parent_path());
    create(path, testing::station_fields(), TagSpec{"ZNAK", "ZNAK", true});
    Table table = Table::open(path);
    for (const auto& c : callsigns) table.append(testing::station(table, c));
}

// Appends the stations in one batch (merged into the index when the batch is large next to
// the table).
void append_all(const std::filesystem::path& path, const std::vector<std::string>& callsigns) {
    Table t = Table::open(path);
    RecordBatch batch(t.blank_record().layout());
    for (const auto& c : callsigns) batch.add(testing::station(t, c));
    std::vector<uint32_t> recnos;
    t.append_all(batch, recnos);
}

// 200 keys that fall between those of numbered_callsigns("SP", 63 * 63), one already
// there and one twice.
std::vector<std::string> keys_among_the_tree() {
    const auto tree = test_support::numbered_callsigns("SP", 63 * 63);
    std::vector<std::string> out;
    for (size_t i = 0; i < 200; ++i) out.push_back(tree[i * 19] + "A");
    out.push_back(tree[5]);  // held by a live record: refused
    out.push_back(out[1]);   // twice in the batch: the second is refused
    return out;
}

const CrashCase kCrashCases[] = {
    {"AppendIntoEmptyTable", [](auto& p) { small_table(p, {}); },
     [](auto& p) {
         Table t = Table::open(p);
         t.append(testing::station(t, "SP9ABC"));
     },
     1, true},
    // 63 keys fill the root leaf: the next one splits the root.
    {"AppendSplittingTheRoot",
     [](auto& p) { small_table(p, test_support::numbered_callsigns("SP", 63)); },
     [](auto& p) {
         Table t = Table::open(p);
         t.append(testing::station(t, "SP0031A"));
     },
     1, true},
    // Full leaves and branches: one more key splits a leaf, its branch and the root.
    {"AppendSplittingUpToTheRoot", [](auto& p) { bulk_table(p, 63 * 63); },
     [](auto& p) {
         Table t = Table::open(p);
         t.append(testing::station(t, "SP1000A"));
     },
     1, true},
    {"KeyUpdateAcrossTheTree", [](auto& p) { bulk_table(p, 63 * 63); },
     [](auto& p) {
         Table t = Table::open(p);
         t.update(5, t.read(5), testing::station(t, "SP3999Z"));
     }},
    {"UpdateWithoutKeyChange",
     [](auto& p) {
         small_table(p, {"SP1", "SP2"});
     },
     [](auto& p) {
         Table t = Table::open(p);
         Record r = t.read(2);
         r.set(1, "ul. Nowa 2");
         t.update(2, t.read(2), r);
     }},
    {"RemoveInTheMiddle", [](auto& p) { bulk_table(p, 63 * 63); },
     [](auto& p) { Table::open(p).remove(2000); }},
    // After the root split the right leaf holds 32 keys; with 31 gone, removing the last one
    // frees the leaf and leaves the root with one child, which then takes the root's place.
    {"RemoveFreeingALeafAndShrinkingTheRoot",
     [](auto& p) {
         small_table(p, test_support::numbered_callsigns("SP", 64));
         Table t = Table::open(p);
         for (uint32_t r = 34; r <= 64; ++r) t.remove(r);
     },
     [](auto& p) { Table::open(p).remove(33); }},
    {"Reindex", [](auto& p) { small_table(p, test_support::numbered_callsigns("SQ", 100)); },
     [](auto& p) { reindex(p); }},
    // A batch into an empty table: records in one write, a new tree of several leaves.
    {"BatchIntoAnEmptyTable", [](auto& p) { small_table(p, {}); },
     [](auto& p) { append_all(p, test_support::numbered_callsigns("SP", 300)); }, 300, true},
    // A batch merged with a tree of branches: new blocks, the root rewritten, old blocks freed.
    {"BatchMergedIntoTheTree", [](auto& p) { bulk_table(p, 63 * 63); },
     [](auto& p) { append_all(p, keys_among_the_tree()); }, 200, true},
};

class CutShortWrites : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CutShortWrites, LeaveATableThatOpensIsCheckedAndIsRepaired) {
    ScratchFolder dir;
    const auto path = dir / "stacje/sp.dbf";
    GetParam().prepare(path);
    const auto prepared = [&] {
        Table table = Table::open(path);
        return live_callsigns_sorted(table);
    }();
    const std::string dbf = testing::read_file(path);
    const std::string mdx = testing::read_file(dir / "stacje/SP.MDX");

    io_faults::set_write_budget(std::nullopt);
    GetParam().write(path);
    const long steps = io_faults::writes_made();
    ASSERT_GT(steps, 0);

    for (long cut = 0; cut < steps; ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(steps) +
                     " writes");
        testing::write_file(path, dbf);
        testing::write_file(dir / "stacje/SP.MDX", mdx);
        io_faults::set_write_budget(cut);
        EXPECT_THROW(GetParam().write(path), io_faults::SimulatedCrash);
        io_faults::set_write_budget(std::nullopt);

        Table table = Table::open(path);
        const auto before = live_callsigns_sorted(table);
        if (GetParam().only_adds) {
            // Before any repair, the index still finds every station the table had.
            const auto found = testing::callsigns_in_order(table);
            EXPECT_TRUE(
                std::includes(found.begin(), found.end(), prepared.begin(), prepared.end()));
        }
        if (testing::faults(path).empty()) {
            // Nothing reported: then nothing may be wrong.
            EXPECT_EQ(testing::callsigns_in_order(table), before);
            EXPECT_EQ(testing::callsigns_in_reverse(table), before);
        }
        reindex(path);
        for (const auto& f : testing::faults(path)) ADD_FAILURE() << f.text;
        table.refresh();
        // The repair loses no station; it may count in those whose append was cut short.
        const auto after = live_callsigns_sorted(table);
        EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
        if (GetParam().only_adds) {
            EXPECT_TRUE(
                std::includes(after.begin(), after.end(), prepared.begin(), prepared.end()));
        }
        EXPECT_LE(after.size(), before.size() + GetParam().may_count_in);
        EXPECT_EQ(testing::callsigns_in_order(table), after);
        // And it takes writes again.
        table.append(testing::station(table, "SR0NEW"));
        EXPECT_TRUE(testing::faults(path).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Crash, CutShortWrites, ::testing::ValuesIn(kCrashCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each file is synced before the next one that depends on it is written: the record and its
// end-of-file mark, then the count, then the index.
TEST(CutShortWrites, WritesReachTheDiskInTheStatedOrder) {
    ScratchFolder dir;
    const auto path = dir / "stacje/sp.dbf";
    small_table(path, {"SP1", "SP2"});
    Table table = Table::open(path);
    const auto recorded = [&](const std::function<void()>& write) {
        io_faults::start_recording();
        write();
        auto journal = io_faults::stop_recording();
        // Temporary files have names of their own each time.
        for (auto& step : journal)
            if (step.ends_with(".tmp")) step = step.substr(0, step.find(' ')) + " a temporary file";
        return journal;
    };
    using Journal = std::vector<std::string>;
    EXPECT_EQ(recorded([&] { table.append(testing::station(table, "SP3")); }),
              (Journal{"write sp.dbf", "sync sp.dbf", "write sp.dbf", "sync sp.dbf", "write SP.MDX",
                       "write SP.MDX", "write SP.MDX", "sync SP.MDX"}));
    EXPECT_EQ(recorded([&] { table.update(1, table.read(1), testing::station(table, "SP4")); }),
              (Journal{"write sp.dbf", "sync sp.dbf", "write SP.MDX", "write SP.MDX",
                       "write SP.MDX", "write SP.MDX", "sync SP.MDX"}));
    EXPECT_EQ(recorded([&] { table.remove(2); }),
              (Journal{"write sp.dbf", "sync sp.dbf", "write SP.MDX", "write SP.MDX",
                       "write SP.MDX", "sync SP.MDX"}));

    // A batch merged into the index: records and the new tree's blocks (unlinked) first, then
    // the count, then the page count, the root and the tag header, then the old blocks (kept
    // aside in a temporary file first, to be put back if a write fails) are freed.
    auto batch = [&](const std::string& prefix) {
        RecordBatch records(table.blank_record().layout());
        for (const auto& c : test_support::numbered_callsigns(prefix, 100))
            records.add(testing::station(table, c));
        std::vector<uint32_t> recnos;
        table.append_all(records, recnos);
    };
    const Journal merged{"write sp.dbf", "write SP.MDX", "sync sp.dbf",  "sync SP.MDX",
                         "write sp.dbf", "sync sp.dbf",  "write SP.MDX", "write SP.MDX",
                         "write SP.MDX", "sync SP.MDX"};
    EXPECT_EQ(recorded([&] { batch("SQ"); }), merged);
    Journal with_frees = merged;
    for (const char* step :
         {"write a temporary file", "write SP.MDX", "write SP.MDX", "sync SP.MDX"})
        with_frees.push_back(step);
    EXPECT_EQ(recorded([&] { batch("SR"); }), with_frees);
}

TEST(CutShortWrites, CheckReportsTheDisagreementsACutLeaves) {
    // A key update cut after its record write: the record holds the new key, the index the
    // old one.
    ScratchFolder dir;
    const auto path = dir / "stacje/sp.dbf";
    small_table(path, {"SP1", "SP2", "SP3"});
    {
        Table table = Table::open(path);
        io_faults::set_write_budget(1);
        EXPECT_THROW(table.update(2, table.read(2), testing::station(table, "SP9")),
                     io_faults::SimulatedCrash);
        io_faults::set_write_budget(std::nullopt);
    }
    const auto findings = check(path);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings[0].kind, Finding::Kind::KeyMismatch);
    EXPECT_NE(findings[0].text.find("record 2"), std::string::npos) << findings[0].text;
    // The cursor passes over the stale entry rather than showing the record under the old key.
    Table table = Table::open(path);
    EXPECT_EQ(testing::callsigns_in_order(table), (std::vector<std::string>{"SP1", "SP3"}));
    reindex(path);
    table.refresh();
    EXPECT_EQ(testing::callsigns_in_order(table), (std::vector<std::string>{"SP1", "SP3", "SP9"}));
}

}  // namespace
}  // namespace engine

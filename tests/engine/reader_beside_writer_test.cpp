// A reader that meets another program in the middle of a write. The writer runs in a child
// process and is stopped before each of its file writes in turn, holding its locks; the
// readers of this process then ask the table what it holds, and ask again once the writer has
// finished. Every answer must be the table as it was before the write or as it is after it:
// never an error, a false verdict of damage, or a station that is not the one asked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "engine/byte_order.h"
#include "engine/engine_error.h"
#include "engine/io_faults.h"
#include "engine/read_guard.h"
#include "engine/record_batch.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"
#include "tests/support/station_tables.h"
#include "tests/support/stopped_writer.h"

namespace engine {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

void append_batch(const fs::path& path, const std::vector<std::string>& callsigns) {
    Table table = Table::open(path);
    RecordBatch batch(table.blank_record().layout());
    for (const auto& callsign : callsigns) batch.add(testing::station(table, callsign));
    std::vector<uint32_t> recnos;
    table.append_all(batch, recnos);
}

struct Writer {
    const char* name;
    std::function<void(const fs::path&)> write;
};

void PrintTo(const Writer& w, std::ostream* os) {
    *os << w.name;
}

constexpr int kStations = 300;

const Writer kWriters[] = {
    {"Append",
     [](const fs::path& p) {
         Table t = Table::open(p);
         t.append(testing::station(t, "SP0150A"));
     }},
    {"KeyUpdate",
     [](const fs::path& p) {
         Table t = Table::open(p);
         t.update(40, t.read(40), testing::station(t, "SP0250A"));
     }},
    {"Delete", [](const fs::path& p) { Table::open(p).remove(120); }},
    // Small next to the table: record by record, under the batch's locks (one record, so that
    // the table has only a before and an after).
    {"BatchRecordByRecord", [](const fs::path& p) { append_batch(p, {"SP0010B"}); }},
    // Large next to the table: records and new trees written aside, then linked.
    {"MergedBatch",
     [](const fs::path& p) { append_batch(p, test_support::numbered_callsigns("SO", 120)); }},
    {"Reindex", [](const fs::path& p) { reindex(p); }},
};

// What a table holds, as each reader sees it.
struct Views {
    std::vector<std::string> found;    // callsigns the search finds, of those asked for
    std::vector<std::string> walked;   // the cursor's walk, as the window's grid fills
    std::vector<std::string> scanned;  // the export's scan in tag order
    std::vector<std::string> problems;
};

Views read_views(const fs::path& path, const std::vector<std::string>& asked,
                 bool with_check = true) {
    Views v;
    try {
        Table table = Table::open(path);
        if (auto why = table.read_only_reason()) v.problems.push_back("read-only: " + *why);
        const TagHandle tag = *table.find_tag("ZNAK");
        for (const auto& callsign : asked) {
            const auto entry = table.locate_case_insensitive(tag, 0, callsign);
            if (!entry) continue;
            const auto held = table.read(entry->recno).get(0).value_or("");
            if (held != callsign) v.problems.push_back("asked " + callsign + ", got " + held);
            v.found.push_back(callsign);
        }
        if (table.locate_case_insensitive(tag, 0, "ZZ9ZZZ"))
            v.problems.push_back("found an absent callsign");
        {
            Table::ReadScope scope(table);
            v.walked = testing::callsigns_in_order(table);
        }
        table.scan_tag(tag, [&](uint32_t, const Record& record) {
            v.scanned.push_back(record.get(0).value_or(""));
            return true;
        });
        if (auto why = table.read_only_reason()) v.problems.push_back("read-only: " + *why);
        if (with_check)
            for (const Finding& f : testing::faults(path)) v.problems.push_back("check: " + f.text);
    } catch (const std::exception& e) {
        v.problems.push_back(e.what());
    }
    return v;
}

class ReaderBesideWriter : public ::testing::TestWithParam<Writer> {};

bool same_or(const std::vector<std::string>& seen, const std::vector<std::string>& a,
             const std::vector<std::string>& b) {
    return seen == a || seen == b;
}

TEST_P(ReaderBesideWriter, SeesTheTableAsBeforeOrAfterTheWriteAtEveryStep) {
    ScratchFolder dir;
    const auto callsigns = test_support::numbered_callsigns("SP", kStations);
    const fs::path made = testing::make_station_table(dir, callsigns);
    const std::string dbf = testing::read_file(made),
                      mdx = testing::read_file(dir / "stacje/SP.MDX");
    auto fresh = [&] {
        testing::write_file(made, dbf);
        testing::write_file(dir / "stacje/SP.MDX", mdx);
    };
    // The views before and after the write, and what the search is asked.
    std::vector<std::string> asked = callsigns;
    for (const char* extra :
         {"SP0150A", "SP0250A", "SP0010B", "SP0200B", "SQ0001", "SO0000", "SO0119"})
        asked.push_back(extra);
    const Views before = read_views(made, asked);
    ASSERT_TRUE(before.problems.empty()) << before.problems.front();
    GetParam().write(made);
    const Views after = read_views(made, asked);
    ASSERT_TRUE(after.problems.empty()) << after.problems.front();

    long step = 0;
    for (;; ++step) {
        fresh();
        test_support::StoppedWriter writer([&] { GetParam().write(made); }, step);
        if (!writer.stopped()) {
            EXPECT_EQ(writer.finish(), 0);
            break;
        }
        SCOPED_TRACE("stopped before write " + std::to_string(step));
        // The readers ask while the writer stands still. They either read at once (a batch
        // between its changes) or wait for its lock; once one waits, the writer goes on.
        Views during;
        test_support::ReadBeside reader([&] { during = read_views(made, asked); });
        reader.wait_until_waiting_or_done();
        ASSERT_EQ(writer.finish(), 0);
        reader.join();
        for (const auto& problem : during.problems) ADD_FAILURE() << problem;
        EXPECT_TRUE(same_or(during.found, before.found, after.found));
        EXPECT_TRUE(same_or(during.walked, before.walked, after.walked));
        EXPECT_TRUE(same_or(during.scanned, before.scanned, after.scanned));
        const Views done = read_views(made, asked);
        for (const auto& problem : done.problems) ADD_FAILURE() << problem;
        EXPECT_EQ(done.walked, after.walked);
        EXPECT_EQ(done.found, after.found);
    }
    EXPECT_GT(step, 1);
}

INSTANTIATE_TEST_SUITE_P(EachKindOfWrite, ReaderBesideWriter, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program may hold a write lock over the whole of both files for as long as it has
// them open, covering every lock byte. Reads wait a little for it, then read without the lock.
TEST(ReaderBesideSilentHolder, AProgramHoldingBothFilesLockedDoesNotStopReads) {
    ScratchFolder dir;
    const auto callsigns = test_support::numbered_callsigns("SP", kStations);
    const fs::path path = testing::make_station_table(dir, callsigns);
    const Views before = read_views(path, callsigns, false);
    std::vector<int> held;
    for (const fs::path& file : {path, dir / "stacje/SP.MDX"}) {
        const int fd = ::open(file.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;  // from 0 to the end and beyond
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &whole), 0);
        held.push_back(fd);
    }
    set_read_lock_wait_for_tests(20);
    const Views during = read_views(path, callsigns, false);
    set_read_lock_wait_for_tests(std::nullopt);
    for (int fd : held) ::close(fd);
    for (const auto& problem : during.problems) ADD_FAILURE() << problem;
    EXPECT_EQ(during.found, before.found);
    EXPECT_EQ(during.walked, before.walked);
    EXPECT_EQ(during.scanned, before.scanned);
}

// Damage met under the lock makes the handle refuse writes, but only until it looks again: a
// refresh judges anew, so that no verdict outlives the state it was given on.
TEST(DamageVerdict, IsJudgedAgainAfterARefresh) {
    ScratchFolder dir;
    const fs::path path =
        testing::make_station_table(dir, test_support::numbered_callsigns("SP", kStations));
    const fs::path mdx = dir / "stacje/SP.MDX";
    const std::string sound = testing::read_file(mdx);
    Table mine = Table::open(path);
    const TagHandle tag = *mine.find_tag("ZNAK");
    ASSERT_FALSE(mine.read_only());
    {
        // The root's first child pointed past the end of the file.
        std::string bytes = sound;
        const uint32_t root = get_u32(bytes, get_u32(bytes, 544) * 512);
        put_u32(bytes, size_t{root} * 512 + 8, 0x00FFFFFE);
        testing::write_file(mdx, bytes);
    }
    EXPECT_EQ(testing::code_of([&] { mine.locate_case_insensitive(tag, 0, "SP0001"); }),
              ErrorCode::IndexCorrupt);
    EXPECT_TRUE(mine.read_only());
    testing::write_file(mdx, sound);
    mine.refresh();
    EXPECT_FALSE(mine.read_only()) << mine.read_only_reason().value_or("");
    ASSERT_TRUE(mine.locate_case_insensitive(tag, 0, "SP0001"));
    mine.append(testing::station(mine, "SQ0001"));
}

// check() reads without locks and trusts a pass only when nobody wrote during it. A writer
// that finishes inside the pass, at each point where check stops to let one in, must not make
// its work look like damage.
TEST(CheckBesideWriter, AWriteFinishedDuringThePassIsNotCalledDamage) {
    for (const char* point : {"check opened", "check pass"}) {
        SCOPED_TRACE(point);
        ScratchFolder dir;
        const fs::path path =
            testing::make_station_table(dir, test_support::numbered_callsigns("SP", 300));
        int writes = 0;
        io_faults::set_pause_hook([&](std::string_view where) {
            if (where != point || writes++ > 0) return;
            Table other = Table::open(path);
            other.append(testing::station(other, "SP0150A"));
            other.update(3, other.read(3), testing::station(other, "SQ0003"));
        });
        const auto faults = testing::faults(path);
        io_faults::set_pause_hook(nullptr);
        EXPECT_GE(writes, 1);
        for (const Finding& f : faults) ADD_FAILURE() << f.text;
    }
}

}  // namespace
}  // namespace engine

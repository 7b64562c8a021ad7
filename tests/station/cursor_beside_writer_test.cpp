// The window's cursor beside another program stopped in the middle of a write: the cursor had
// read the index before; its searches and its window of rows either wait for the write to end
// or read around it, and show the table as it was before the write or as it is after it. Never
// an error, a station other than the one searched for, or a table it may no longer change.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "engine/record_batch.h"
#include "engine/table.h"
#include "station_fixture.h"
#include "tests/support/station_tables.h"
#include "tests/support/stopped_writer.h"

namespace station::testing {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In place, as another program writes: the cursor's open files see the bytes.
void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

engine::Record station_record(const engine::Table& table, const std::string& callsign) {
    auto record = table.blank_record();
    record.set(0, callsign);
    return record;
}

struct Writer {
    const char* name;
    std::function<void(const fs::path&)> write;
};

void PrintTo(const Writer& w, std::ostream* os) {
    *os << w.name;
}

const Writer kWriters[] = {
    {"Append",
     [](const fs::path& p) {
         auto t = engine::Table::open(p);
         t.append(station_record(t, "SP0150A"));
     }},
    {"KeyUpdate",
     [](const fs::path& p) {
         auto t = engine::Table::open(p);
         t.update(40, t.read(40), station_record(t, "SP0250A"));
     }},
    {"MergedBatch",
     [](const fs::path& p) {
         auto t = engine::Table::open(p);
         engine::RecordBatch batch(t.blank_record().layout());
         for (const auto& c : test_support::numbered_callsigns("SO", 120))
             batch.add(station_record(t, c));
         std::vector<uint32_t> recnos;
         t.append_all(batch, recnos);
     }},
};

// What the cursor shows: the callsigns its search finds of those asked, and the window of
// rows around one of them.
struct Seen {
    std::vector<std::string> found;
    std::string window;
    bool can_modify = false;
    std::string error;
};

Seen look(BoundTable& t, const std::vector<std::string>& asked) {
    Seen seen;
    try {
        for (const auto& callsign : asked) {
            if (!t.table.Locate("ZNAK", callsign, loCaseInsensitive)) continue;
            if (t.current() != callsign)
                seen.error += "asked " + callsign + ", stood on " + t.current().value_or("") + "; ";
            seen.found.push_back(callsign);
        }
        t.table.Locate("ZNAK", "SP0150", loCaseInsensitive);
        seen.window = t.window();
        seen.can_modify = t.table.CanModify();
    } catch (const std::exception& e) {
        seen.error += e.what();
    }
    return seen;
}

class CursorBesideWriter : public ::testing::TestWithParam<Writer> {};

TEST_P(CursorBesideWriter, SeesTheTableAsBeforeOrAfterAtEveryStepOfTheWrite) {
    TempDir dir;
    std::vector<Station> stations;
    for (const auto& c : test_support::numbered_callsigns("SP", 300)) stations.push_back({c});
    const fs::path path = make_station_table(dir.path(), stations);
    const fs::path mdx = path.parent_path() / "SP.MDX";
    const std::string dbf_bytes = read_bytes(path);
    const std::string mdx_bytes = read_bytes(mdx);
    auto fresh = [&] {
        write_bytes(path, dbf_bytes);
        write_bytes(mdx, mdx_bytes);
    };
    std::vector<std::string> asked = {"SP0000", "SP0039", "SP0150", "SP0150A", "SP0250A",
                                      "SP0299", "SO0000", "SO0119", "ZZ9ZZZ"};
    Seen before, after;
    {
        BoundTable t(path, 5);
        before = look(t, asked);
    }
    GetParam().write(path);
    {
        BoundTable t(path, 5);
        after = look(t, asked);
    }
    ASSERT_EQ(before.error + after.error, "");
    ASSERT_NE(before.found, after.found);

    long step = 0;
    for (;; ++step) {
        fresh();
        // The window is open and has read the index before the other program begins.
        BoundTable t(path, 5);
        ASSERT_TRUE(t.table.Locate("ZNAK", "SP0100", loCaseInsensitive));
        test_support::StoppedWriter writer([&] { GetParam().write(path); }, step);
        if (!writer.stopped()) {
            EXPECT_EQ(writer.finish(), 0);
            break;
        }
        SCOPED_TRACE("stopped before write " + std::to_string(step));
        Seen during;
        test_support::ReadBeside reader([&] { during = look(t, asked); });
        reader.wait_until_waiting_or_done();
        ASSERT_EQ(writer.finish(), 0);
        reader.join();
        EXPECT_EQ(during.error, "");
        EXPECT_TRUE(during.found == before.found || during.found == after.found);
        EXPECT_TRUE(during.window == before.window || during.window == after.window)
            << during.window;
        EXPECT_TRUE(during.can_modify);
        // Once the writer is done, the same cursor sees the table as it is after.
        const Seen done = look(t, asked);
        EXPECT_EQ(done.error, "");
        EXPECT_EQ(done.found, after.found);
        EXPECT_EQ(done.window, after.window);
    }
    EXPECT_GT(step, 1);
}

INSTANTIATE_TEST_SUITE_P(EachKindOfWrite, CursorBesideWriter, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace station::testing

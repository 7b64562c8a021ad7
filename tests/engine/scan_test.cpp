// Whole-table reads: the records a cursor would show, in the same order, read through
// mappings of the files; a file another program cuts short meanwhile ends the pass cleanly.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/byte_order.h"
#include "engine/engine_error.h"
#include "engine/table.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

std::vector<std::string> numbered(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("SP" + std::to_string(10000 + (i * 7919) % 9000));
    return out;
}

// Enough stations for more leaves than a scan reads under one hold of the lock.
std::vector<std::string> many() {
    std::vector<std::string> out;
    for (int i = 0; i < 20000; ++i) out.push_back("SQ" + std::to_string(100000 + i));
    return out;
}

std::vector<std::string> in_tag_order(Table& table) {
    std::vector<std::string> callsigns;
    table.scan_tag(*table.find_tag("ZNAK"), [&](uint32_t, const Record& record) {
        callsigns.push_back(record.get(0).value_or(""));
        return true;
    });
    return callsigns;
}

void patch(const std::filesystem::path& file, size_t offset, std::string_view bytes) {
    std::string data = testing::read_file(file);
    data.replace(offset, bytes.size(), bytes);
    testing::write_file(file, data);
}

TEST(ScanTag, ShowsWhatACursorShowsInItsOrder) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, numbered(300));
    // Behind the index, as another program leaves things: record 5 deleted, record 9 holding
    // another key than its entry.
    const std::string dbf = testing::read_file(path);
    const size_t header = get_u16(dbf, 8), length = get_u16(dbf, 10);
    patch(path, header + 4 * length, "*");
    patch(path, header + 8 * length + 1, "SQ9OTHER   ");
    Table table = Table::open(path);
    EXPECT_EQ(in_tag_order(table), testing::callsigns_in_order(table));
    EXPECT_EQ(in_tag_order(table).size(), 298u);
}

TEST(ScanTag, StopsWhenTheVisitSaysSo) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, numbered(300));
    Table table = Table::open(path);
    int visits = 0;
    table.scan_tag(*table.find_tag("ZNAK"), [&](uint32_t, const Record&) { return ++visits < 3; });
    EXPECT_EQ(visits, 3);
}

TEST(ScanRecords, GivesEveryRecordInRecordOrderDeletedOnesToo) {
    ScratchFolder dir;
    const auto callsigns = numbered(300);
    const auto path = testing::make_station_table(dir, callsigns);
    Table table = Table::open(path);
    table.remove(7);
    std::vector<uint32_t> recnos;
    std::vector<std::string> seen;
    table.scan_records([&](uint32_t recno, const Record& record) {
        recnos.push_back(recno);
        seen.push_back(record.get(0).value_or(""));
        EXPECT_EQ(record.deleted(), recno == 7);
        return true;
    });
    ASSERT_EQ(recnos.size(), 300u);
    EXPECT_EQ(recnos.front(), 1u);
    EXPECT_EQ(recnos.back(), 300u);
    EXPECT_EQ(seen, callsigns);
}

// Cuts a file to `size` bytes through a descriptor of its own, as another program would.
void cut_file(const std::filesystem::path& file, off_t size) {
    const int fd = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

TEST(ScanTag, ATableFileCutShortMeanwhileHandsOutOnlyRecordsItHolds) {
    ScratchFolder dir;
    const auto names = many();
    const auto path = testing::make_station_table(dir, names);
    const std::string dbf = testing::read_file(path);
    const size_t header = get_u16(dbf, 8), length = get_u16(dbf, 10);
    Table table = Table::open(path);
    size_t visits = 0;
    // The scan reads in parts: what it read before the cut is whole, what it reads after is
    // what the file holds then.
    table.scan_tag(*table.find_tag("ZNAK"), [&](uint32_t recno, const Record& record) {
        // Another program keeps only the first ten records.
        if (visits++ == 0) cut_file(path, static_cast<off_t>(header + 10 * length));
        EXPECT_EQ(record.get(0), names[recno - 1]) << recno;
        return true;
    });
    EXPECT_LT(visits, names.size());
    EXPECT_EQ(table.counted_records_missing(), 19990u);
}

// A file cut inside a page reads as zeros past its new end without any fault: a record cut
// there, or lying wholly past the cut in the same page, must not go out as a record.
TEST(ScanRecords, ATableFileCutInsideAPageHandsOutNoRecordPastTheCut) {
    ScratchFolder dir;
    const auto names = numbered(200);
    const auto path = testing::make_station_table(dir, names);
    const std::string dbf = testing::read_file(path);
    const size_t header = get_u16(dbf, 8), length = get_u16(dbf, 10);
    // Part-way through record 40, not on a page boundary; record 41 lies in the same page.
    const off_t cut = static_cast<off_t>(header + 39 * length + length / 2);
    ASSERT_NE(cut % 4096, 0);
    ASSERT_EQ((header + 40 * length) / 4096, static_cast<size_t>(cut) / 4096);
    Table table = Table::open(path);
    uint32_t last = 0;
    const uint32_t unreadable = table.scan_records([&](uint32_t recno, const Record& record) {
        if (recno == 1) cut_file(path, cut);
        EXPECT_EQ(record.get(0), names[recno - 1]) << recno;
        last = recno;
        return true;
    });
    EXPECT_EQ(last, 39u);
    EXPECT_EQ(unreadable, 161u);
}

TEST(ScanTag, AnIndexCutShortMeanwhileIsReportedAsDamage) {
    ScratchFolder dir;
    // More leaves than the scan reads at once: it goes on after the cut.
    const auto path = testing::make_station_table(dir, many());
    Table table = Table::open(path);
    bool cut = false;
    EXPECT_EQ(testing::code_of([&] {
                  table.scan_tag(*table.find_tag("ZNAK"), [&](uint32_t, const Record&) {
                      if (!cut) cut_file(dir / "stacje/SP.MDX", 4096);
                      cut = true;
                      return true;
                  });
              }),
              ErrorCode::IndexCorrupt);
}

}  // namespace
}  // namespace engine

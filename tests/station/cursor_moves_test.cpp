/*
 * Tests moving the cursor with Next, Prior, First, Last and MoveBy, and checks how the record
 * window, the BOF and EOF flags and the link notices follow each move. The stations are written in
 * mixed order, so the window's callsign order must come from the index, not from the record order.
 * One table-driven test runs a chain of steps on a single cursor; the others check a window larger
 * than the table, byte-wise key order and growing the window.
 */
#include <gtest/gtest.h>

#include <functional>

#include "station_fixture.h"

namespace station::testing {
namespace {

// The records are deliberately unsorted: SP4D is record 1 but fourth in the window.
std::vector<Station> six() {
    return {{"SP4D"}, {"SP1A"}, {"SP6F"}, {"SP3C"}, {"SP5E"}, {"SP2B"}};
}

// act is run on the cursor; window, bof, eof and events give the expected outcome after it.
struct Step {
    const char* what;
    std::function<void(TTable&)> act;
    const char* window;
    bool bof, eof;
    std::vector<std::string> events;
};

// Each step starts where the one before ended; the record window has three rows.
TEST(CursorMoves, WindowFlagsAndNoticesFollowEachMove) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), six()), 3);
    t.link.take();
    const std::vector<std::string> check = {"CheckBrowseMode"};
    // d is the number of rows the window scrolled; for example, Next from "SP1A SP2B [SP3C]" to
    // SP4D scrolls by 1.
    auto scroll = [&](int d) {
        return std::vector<std::string>{"CheckBrowseMode", "DataSetScroll:" + std::to_string(d)};
    };
    // First and Last send DataSetChange instead of a scroll notice.
    auto change = std::vector<std::string>{"CheckBrowseMode", "DataSetChange"};
    const Step steps[] = {
        {"next inside the window", [](TTable& c) { c.Next(); }, "SP1A [SP2B] SP3C", false, false,
         scroll(0)},
        {"next to the bottom row", [](TTable& c) { c.Next(); }, "SP1A SP2B [SP3C]", false, false,
         scroll(0)},
        {"next scrolls one row", [](TTable& c) { c.Next(); }, "SP2B SP3C [SP4D]", false, false,
         scroll(1)},
        {"move past the end stops on the last", [](TTable& c) { EXPECT_EQ(c.MoveBy(5), 2); },
         "SP4D SP5E [SP6F]", false, true, scroll(2)},
        {"next at EOF does nothing", [](TTable& c) { EXPECT_EQ(c.MoveBy(1), 0); },
         "SP4D SP5E [SP6F]", false, true, check},
        {"prior clears EOF", [](TTable& c) { c.Prior(); }, "SP4D [SP5E] SP6F", false, false,
         scroll(0)},
        {"first", [](TTable& c) { c.First(); }, "[SP1A] SP2B SP3C", true, false, change},
        {"prior at BOF does nothing", [](TTable& c) { c.Prior(); }, "[SP1A] SP2B SP3C", true, false,
         check},
        {"move by zero does nothing", [](TTable& c) { c.MoveBy(0); }, "[SP1A] SP2B SP3C", true,
         false, check},
        {"last", [](TTable& c) { c.Last(); }, "SP4D SP5E [SP6F]", false, true, change},
        {"move back past the start", [](TTable& c) { EXPECT_EQ(c.MoveBy(-10), 5); },
         "[SP1A] SP2B SP3C", true, false, scroll(-3)},
    };
    // Every step acts on the same cursor, so reordering the steps changes what each one expects.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(t.table);
        EXPECT_EQ(t.window(), step.window);
        EXPECT_EQ(t.table.Bof(), step.bof);
        EXPECT_EQ(t.table.Eof(), step.eof);
        EXPECT_EQ(t.link.take(), step.events);
    }
}

TEST(CursorMoves, WindowLargerThanTheTableHoldsEveryRecord) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), {{"SP2B"}, {"SP1A"}}), 5);
    EXPECT_EQ(t.window(), "[SP1A] SP2B");
    t.table.Next();
    EXPECT_EQ(t.window(), "SP1A [SP2B]");
    EXPECT_FALSE(t.table.Eof());
    // There is no later record, so Next sets EOF and the window stays as it was.
    t.table.Next();  // the last record stays current and EOF is set
    EXPECT_EQ(t.window(), "SP1A [SP2B]");
    EXPECT_TRUE(t.table.Eof());
    t.table.Last();
    EXPECT_EQ(t.window(), "SP1A [SP2B]");
}

// Upper-case letters sort before lower-case ones: keys compare as code-page bytes.
TEST(CursorMoves, OrderIsTheKeysBytes) {
    TempDir dir;
    // '3' sorts before 'S', "SP1A" is a prefix of "SP1A/P", and 'S' (0x53) is below 's' (0x73),
    // which gives the order checked below.
    BoundTable t(make_station_table(dir.path(), {{"sp1a"}, {"SP1A"}, {"3Z0X"}, {"SP1A/P"}}), 4);
    EXPECT_EQ(t.window(), "[3Z0X] SP1A SP1A/P sp1a");
}

// A control that asks for more rows later gets a window filled around the current record.
TEST(CursorMoves, GrowingTheWindowKeepsTheCurrentRecord) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), six()), 1);
    t.table.MoveBy(3);
    EXPECT_EQ(t.window(), "[SP4D]");
    // Growing the window to four rows keeps SP4D current.
    t.link.SetBufferCount(4);
    EXPECT_EQ(t.table.FieldValues("ZNAK"), "SP4D");
    EXPECT_EQ(t.table.WindowRowCount(), 4);
}

}  // namespace
}  // namespace station::testing

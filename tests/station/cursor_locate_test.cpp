#include <gtest/gtest.h>

#include "engine/engine_error.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

std::vector<Station> stations() {
    return {{"SP1A"}, {"SP2B"}, {"SP3c"}, {"SP3C"}, {"SP4D"}, {"SQ9ŻÓŁW"}, {"SR5E"}, {"SR6F"}};
}

bool locate(BoundTable& t, const char* text) {
    return t.table.Locate("ZNAK", text, loCaseInsensitive);
}

TEST(CursorLocate, MatchesTheWholeCallsignIgnoringCase) {
    struct Case {
        const char* query;
        const char* found;  // nullptr: nothing found
    } cases[] = {
        {"SP2B", "SP2B"},    {"sp2b", "SP2B"},
        {"sp3c", "SP3C"},  // of two case variants, the first in index order
        {"SP3c", "SP3C"},    {"sq9żółw", "SQ9ŻÓŁW"},  // Polish letters fold too
        {"SQ9ŻÓŁ", nullptr},                          // a beginning is not enough
        {"SP2*", nullptr},                            // an asterisk is an ordinary character
        {"SP2B*", nullptr},  {"SP2B ", "SP2B"},       // trailing blanks are the field's padding
        {"ЖЖЖ", nullptr},  // not in the table's code page: matches nothing
    };
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), stations()), 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        t.table.First();
        EXPECT_EQ(locate(t, c.query), c.found != nullptr);
        EXPECT_EQ(t.current(), c.found ? c.found : "SP1A");
    }
}

// Option sets the window never uses still work: whole or partial value, with or without case.
TEST(CursorLocate, OtherOptionSets) {
    struct Case {
        const char* query;
        TLocateOptions options;
        const char* found;
    } cases[] = {
        {"SP3c", 0, "SP3c"},
        {"sp3c", 0, nullptr},
        {"SQ9", loPartialKey, "SQ9ŻÓŁW"},
        {"SQ9", 0, nullptr},  // a beginning is no match unless partial keys are asked for
        {"sq9żó", loCaseInsensitive, nullptr},
        {"sq9żó", loPartialKey, nullptr},
        {"sq9żó", loPartialKey | loCaseInsensitive, "SQ9ŻÓŁW"},
        {"SR", loPartialKey, "SR5E"},
    };
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), stations()), 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        t.table.First();
        EXPECT_EQ(t.table.Locate("ZNAK", c.query, c.options), c.found != nullptr);
        EXPECT_EQ(t.current(), c.found ? c.found : "SP1A");
    }
}

TEST(CursorLocate, FoundRecordIsCentredAndBothFlagsCleared) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), stations()), 5);
    t.link.take();
    ASSERT_TRUE(locate(t, "sp4d"));
    EXPECT_EQ(t.window(), "SP3C SP3c [SP4D] SQ9ŻÓŁW SR5E");
    EXPECT_EQ(t.link.take(), (std::vector<std::string>{"CheckBrowseMode", "DataSetChange"}));

    // At either end the window cannot centre; BOF and EOF are still both clear, and one
    // step towards the end sets the flag without moving.
    ASSERT_TRUE(locate(t, "SR6F"));
    EXPECT_EQ(t.window(), "SP3c SP4D SQ9ŻÓŁW SR5E [SR6F]");
    EXPECT_FALSE(t.table.Eof());
    t.table.Next();
    EXPECT_EQ(t.current(), "SR6F");
    EXPECT_TRUE(t.table.Eof());

    ASSERT_TRUE(locate(t, "SP1A"));
    EXPECT_FALSE(t.table.Bof());
    EXPECT_FALSE(t.table.Eof());
    t.table.Prior();
    EXPECT_EQ(t.current(), "SP1A");
    EXPECT_TRUE(t.table.Bof());
}

TEST(CursorLocate, FindingTheCurrentRecordAgainRecentresTheWindow) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), stations()), 3);
    t.table.Last();
    t.table.MoveBy(-3);
    EXPECT_EQ(t.window(), "[SP4D] SQ9ŻÓŁW SR5E");
    ASSERT_TRUE(locate(t, "SP4D"));
    EXPECT_EQ(t.window(), "SP3c [SP4D] SQ9ŻÓŁW");
}

TEST(CursorLocate, NothingFoundChangesNothingAndSendsNoDataNotice) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), stations()), 3);
    t.table.Last();
    t.table.Next();  // EOF set
    t.link.take();
    EXPECT_FALSE(locate(t, "SP9ZZZ"));
    EXPECT_EQ(t.window(), "SQ9ŻÓŁW SR5E [SR6F]");
    EXPECT_TRUE(t.table.Eof());
    EXPECT_EQ(t.link.take(), (std::vector<std::string>{"CheckBrowseMode"}));
}

TEST(CursorLocate, EmptyTextFindsOnlyABlankCallsign) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), {{"SP1A"}, {"SP2B"}}), 3);
    EXPECT_FALSE(locate(t, ""));
    t.table.Insert();
    t.table.Post();  // a station with every field blank
    t.table.Last();
    ASSERT_TRUE(locate(t, ""));
    EXPECT_EQ(t.current(), std::nullopt);
}

TEST(CursorLocate, PostsAChangedRecordFirstEvenWhenNothingIsFound) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), stations()), 3);
    t.table.Edit();
    t.table.FieldByName("ADRES").SetAsString("ul. Długa 1");
    EXPECT_FALSE(locate(t, "NOPE"));
    EXPECT_EQ(t.table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t.current("ADRES"), "ul. Długa 1");
    t.table.Refresh();
    EXPECT_EQ(t.current("ADRES"), "ul. Długa 1");  // it is in the file
}

TEST(CursorLocate, RefusedPostStopsTheSearchAndKeepsTheTypedValues) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), stations()), 3);
    t.table.Edit();
    t.table.FieldByName("ZNAK").SetAsString("SP2B");  // taken by another station
    EXPECT_THROW(locate(t, "SR6F"), engine::EDBEngineError);
    EXPECT_EQ(t.table.State(), TDataSetState::dsEdit);
    EXPECT_EQ(t.current(), "SP2B");
    EXPECT_TRUE(t.table.Modified());
    t.table.Cancel();
    EXPECT_EQ(t.current(), "SP1A");
}

TEST(CursorLocate, UntouchedEditOrNewRecordIsDroppedFirst) {
    TempDir dir;
    BoundTable t(make_station_table(dir.path(), stations()), 3);
    t.table.Edit();
    ASSERT_TRUE(locate(t, "SP4D"));
    EXPECT_EQ(t.table.State(), TDataSetState::dsBrowse);

    t.table.Insert();
    EXPECT_FALSE(locate(t, "XX"));
    EXPECT_EQ(t.table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t.current(), "SP4D");
    t.table.First();
    EXPECT_EQ(t.current(), "SP1A");  // no blank station was stored
}

}  // namespace
}  // namespace station::testing

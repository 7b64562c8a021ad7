// The case-insensitive search over the tag and the ordered cursor: what matches, which entry
// wins, and how a cursor finds its place again after the index changed under it.
#include <gtest/gtest.h>

#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = testing::make_station_table(dir_, {"SP9ABC", "sp9xyz", "SP9XYZ", "SQ5ŻÓŁW", "SP9AB",
                                                   "SP9ABC/P", "HF0POL*", "SO1DEL"});
        table_.emplace(Table::open(path_));
        table_->remove(8);  // SO1DEL
        tag_ = *table_->find_tag("ZNAK");
    }
    std::optional<std::string> found(const std::string& text) {
        auto entry = table_->locate_case_insensitive(tag_, 0, text);
        if (!entry) return std::nullopt;
        return table_->read(entry->recno).get(0);
    }

    ScratchFolder dir_;
    std::filesystem::path path_;
    std::optional<Table> table_;
    TagHandle tag_;
};

TEST_F(Search, ComparesTheWholeFieldIgnoringLetterCase) {
    struct Case {
        std::string text;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"sp9abc", "SP9ABC"},      {"SP9ABC", "SP9ABC"},
        {"sP9aB", "SP9AB"},        {"sq5żółw", "SQ5ŻÓŁW"},  // Polish letters fold too
        {"SQ5ŻÓŁW", "SQ5ŻÓŁW"},    {"sp9abc/p", "SP9ABC/P"},
        {"SP9", std::nullopt},                                // only the beginning of callsigns
        {"SP9ABC*", std::nullopt},                            // '*' is an ordinary character...
        {"hf0pol*", "HF0POL*"},                               // ...that can match itself
        {"HF0POL", std::nullopt},  {"so1del", std::nullopt},  // deleted
        {"SP9ABCD", std::nullopt}, {"SP9ABCDEFGHIJ", std::nullopt},  // longer than the field
        {"SP9Ж", std::nullopt},     // not in the code page: matches nothing
        {"", std::nullopt},         // no blank callsign in the table
        {" sp9abc", std::nullopt},  // a leading blank is part of the text
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.text), c.stored) << "'" << c.text << "'";
}

TEST_F(Search, FirstInTagOrderWinsAmongCaseVariants) {
    // "SP9XYZ" sorts before "sp9xyz" (upper case first), whatever the search text's case.
    EXPECT_EQ(found("sp9xyz"), "SP9XYZ");
    EXPECT_EQ(found("Sp9XyZ"), "SP9XYZ");
    table_->remove(3);
    EXPECT_EQ(found("SP9XYZ"), "sp9xyz");
}

// Some writers pad keys with NULs instead of blanks; such a key is the blank-padded one.
TEST_F(Search, AKeyPaddedWithNulsCompareswalksAndSearchesLikeTheBlankPaddedOne) {
    const auto mdx = dir_ / "stacje/SP.MDX";
    std::string index = testing::read_file(mdx);
    const std::string blank_padded = table_->key_of(tag_, table_->read(5));  // SP9AB
    const size_t at = index.find(blank_padded);
    ASSERT_NE(at, std::string::npos);
    index.replace(at + 5, 6, std::string(6, '\0'));
    testing::write_file(mdx, index);
    table_->refresh();

    const std::vector<std::string> all = {"HF0POL*", "SP9AB",   "SP9ABC", "SP9ABC/P",
                                          "SP9XYZ",  "SQ5ŻÓŁW", "sp9xyz"};
    EXPECT_EQ(testing::callsigns_in_order(*table_), all);
    EXPECT_EQ(testing::callsigns_in_reverse(*table_), all);
    EXPECT_EQ(found("sp9ab"), "SP9AB");
    IndexCursor cursor = table_->cursor(tag_);
    ASSERT_TRUE(cursor.seek({blank_padded, 5}));
    EXPECT_EQ(cursor.entry().recno, 5u);
    // Its key is found for a change too: no entry is left behind.
    table_->update(5, table_->read(5), testing::station(*table_, "SP9AA"));
    EXPECT_TRUE(check(path_).empty());
}

TEST_F(Search, EmptyTextMatchesABlankKey) {
    table_->append(table_->blank_record());
    auto entry = table_->locate_case_insensitive(tag_, 0, "");
    ASSERT_TRUE(entry);
    EXPECT_FALSE(table_->read(entry->recno).get(0).has_value());
}

TEST_F(Search, AnotherFieldIsSearchedThroughTheRecords) {
    Record r = table_->read(1);
    r.set(2, "Żaneta");
    table_->update(1, table_->read(1), r);
    auto entry = table_->locate_case_insensitive(tag_, 2, "ŻANETA");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->recno, 1u);
}

TEST_F(Search, WorksAcrossManyLevelsOfTheTree) {
    for (int i = 0; i < 3000; ++i)
        table_->append(testing::station(*table_, "SN" + std::to_string(i)));
    EXPECT_EQ(found("sn2999"), "SN2999");
    EXPECT_EQ(found("sn0"), "SN0");
    EXPECT_EQ(found("sn3000"), std::nullopt);
    EXPECT_EQ(found("sq5żółw"), "SQ5ŻÓŁW");
}

TEST(Cursor, MovesStopAtTheEndsAndStayPut) {
    ScratchFolder dir;
    Table table = Table::open(testing::make_station_table(dir, {"B", "A", "C"}));
    IndexCursor cursor = table.cursor(*table.find_tag("ZNAK"));
    EXPECT_FALSE(cursor.next());  // not positioned yet
    ASSERT_TRUE(cursor.first());
    EXPECT_EQ(cursor.entry().recno, 2u);
    EXPECT_FALSE(cursor.prior());
    EXPECT_EQ(cursor.entry().recno, 2u);
    ASSERT_TRUE(cursor.last());
    EXPECT_FALSE(cursor.next());
    EXPECT_EQ(cursor.entry().recno, 3u);
    EXPECT_TRUE(cursor.prior());
    EXPECT_EQ(cursor.entry().recno, 1u);
}

TEST(Cursor, EmptyTableHasNoEntries) {
    ScratchFolder dir;
    Table table = Table::open(testing::make_station_table(dir, {}));
    IndexCursor cursor = table.cursor(*table.find_tag("ZNAK"));
    EXPECT_FALSE(cursor.first());
    EXPECT_FALSE(cursor.last());
    EXPECT_FALSE(cursor.seek({"A", 1}));
    EXPECT_FALSE(cursor.positioned());
}

TEST(Cursor, SeekFindsTheEntryOrTheNextOrTheLast) {
    ScratchFolder dir;
    Table table = Table::open(testing::make_station_table(dir, {"SP1", "SP3", "SP5"}));
    const TagHandle tag = *table.find_tag("ZNAK");
    IndexCursor cursor = table.cursor(tag);
    struct Case {
        std::string key;
        uint32_t recno;
        uint32_t expected;
    };
    const Case cases[] = {
        {"SP3", 2, 2},                 // the entry itself
        {"SP3", 1, 2},                 // same key, lower record number: the entry follows
        {"SP3", 9, 3},                 // same key, higher record number: the next key
        {"SP2", 7, 2}, {"SP9", 1, 3},  // nothing follows: the last
        {"", 0, 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(cursor.seek({c.key + std::string(11 - c.key.size(), ' '), c.recno}));
        EXPECT_EQ(cursor.entry().recno, c.expected) << c.key << " " << c.recno;
    }
}

TEST(Cursor, FindsItsPlaceAgainAfterItsEntryWasRemoved) {
    ScratchFolder dir;
    Table table = Table::open(testing::make_station_table(dir, {"A", "B", "C", "D"}));
    const TagHandle tag = *table.find_tag("ZNAK");
    IndexCursor forward = table.cursor(tag);
    IndexCursor backward = table.cursor(tag);
    forward.seek({table.key_of(tag, table.read(2)), 2});  // on B
    backward.seek({table.key_of(tag, table.read(2)), 2});
    table.remove(2);
    ASSERT_TRUE(forward.next());
    EXPECT_EQ(forward.entry().recno, 3u);  // C
    ASSERT_TRUE(backward.prior());
    EXPECT_EQ(backward.entry().recno, 1u);  // A

    // A key change moves the record: the cursor continues from its old place.
    IndexCursor cursor = table.cursor(tag);
    cursor.seek({table.key_of(tag, table.read(3)), 3});  // on C
    table.update(3, table.read(3), testing::station(table, "Z"));
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.entry().recno, 4u);  // D
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.entry().recno, 3u);  // Z
    EXPECT_FALSE(cursor.next());
}

TEST(Cursor, SeesWhatAnotherHandleWroteAfterRefresh) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1", "SP5"});
    Table mine = Table::open(path);
    Table theirs = Table::open(path);
    IndexCursor cursor = mine.cursor(*mine.find_tag("ZNAK"));
    ASSERT_TRUE(cursor.first());
    for (int i = 0; i < 500; ++i)
        theirs.append(testing::station(theirs, "SP2" + std::to_string(i)));
    theirs.remove(2);
    mine.refresh();
    EXPECT_EQ(mine.record_count(), 502u);
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(mine.read(cursor.entry().recno).get(0), "SP20");
    ASSERT_TRUE(cursor.last());
    EXPECT_EQ(mine.read(cursor.entry().recno).get(0), "SP299");  // SP5 was removed
}

TEST(Cursor, CopiesWalkOnTheirOwn) {
    ScratchFolder dir;
    Table table = Table::open(testing::make_station_table(dir, {"A", "B", "C"}));
    IndexCursor one = table.cursor(*table.find_tag("ZNAK"));
    one.first();
    IndexCursor two = one;
    two.next();
    EXPECT_EQ(one.entry().recno, 1u);
    EXPECT_EQ(two.entry().recno, 2u);
}

}  // namespace
}  // namespace engine

// The cursor on a table that another program saved anew while it was open (a spreadsheet writes
// a new file and renames it over the old one): a station posted into the old file would be lost
// when the program closes, so the post is refused, and Refresh shows the new file, judged as
// opening judges it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `bytes` beside `path` and renames them over it, as spreadsheets save.
void save_over(const std::filesystem::path& path, const std::string& bytes) {
    const auto fresh = path.string() + ".saving";
    std::ofstream(fresh, std::ios::binary) << bytes;
    std::filesystem::rename(fresh, path);
}

class ReplacedCursor : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = make_station_table(dir_.path(), {{"SP1A"}, {"SP2B"}, {"SP3C"}});
        t_.emplace(path_, 4);
    }
    TTable& table() { return t_->table; }

    void insert(const std::string& callsign) {
        table().Insert();
        table().FieldByName("ZNAK").SetAsString(callsign);
        table().Post();
    }

    TempDir dir_;
    std::filesystem::path path_;
    std::optional<BoundTable> t_;
};

TEST_F(ReplacedCursor, APostIntoTheOldFileIsRefusedAndRefreshShowsTheNewOne) {
    // The other program's table: the same stations and one it added, with its index.
    TempDir elsewhere;
    const auto saved =
        make_station_table(elsewhere.path(), {{"SP1A"}, {"SP2B"}, {"SP3C"}, {"SP9X"}});
    save_over(path_, bytes_of(saved));
    save_over(dir_ / "stacje/SP.MDX", bytes_of(saved.parent_path() / "SP.MDX"));

    try {
        insert("SP4D");
        ADD_FAILURE() << "SP4D went into a file that no longer has its name";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.code(), engine::ErrorCode::TableReplaced);
    }
    EXPECT_EQ(table().State(), TDataSetState::dsInsert);  // the typed station stays
    table().Cancel();
    table().Refresh();
    EXPECT_EQ(t_->window(), "[SP1A] SP2B SP3C SP9X");

    insert("SP4D");
    auto stored = engine::Table::open(path_);
    EXPECT_EQ(stored.record_count(), 5u);
    EXPECT_TRUE(engine::check(path_).empty());
}

TEST_F(ReplacedCursor, ANewTableThatNamesNoIndexClosesTheCursorAsOpeningWouldFail) {
    ASSERT_TRUE(table().CanModify());
    std::string bytes = bytes_of(path_);
    bytes[28] = bytes[29] = 0;  // what a spreadsheet's save clears
    save_over(path_, bytes);

    // An edit begun now would be posted into the old file: it is refused at once.
    try {
        table().Edit();
        ADD_FAILURE() << "an edit began on a file that no longer has its name";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.code(), engine::ErrorCode::TableReplaced);
    }
    EXPECT_EQ(table().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(database_error_of([&] { table().Refresh(); }),
              "Table1: Index does not exist. Index: ZNAK");
    EXPECT_FALSE(table().Active());
    EXPECT_EQ(database_error_of([&] { table().Open(); }),
              "Table1: Index does not exist. Index: ZNAK");
    EXPECT_EQ(bytes_of(path_), bytes);
}

}  // namespace
}  // namespace station::testing

// The cursor on a table that another program writes while it is open: searches, moves, Refresh,
// Edit/Post and Cancel act on the files as they are now, not on what was read before.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

std::vector<Station> numbered(int count) {
    std::vector<Station> out;
    for (int i = 0; i < count; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "SP%04d", i);
        out.push_back({text});
    }
    return out;
}

// Another program's handle on the same table.
void rename(const std::filesystem::path& path, uint32_t recno, const std::string& callsign) {
    auto other = engine::Table::open(path);
    auto record = other.read(recno);
    record.set(0, callsign);
    other.update(recno, other.read(recno), record);
}

void append(const std::filesystem::path& path, const std::string& callsign) {
    auto other = engine::Table::open(path);
    auto record = other.blank_record();
    record.set(0, callsign);
    other.append(record);
}

class SharedCursor : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = make_station_table(dir_.path(), numbered(200));
        t_.emplace(path_, 5);
        // The cursor has read the index around SP0100 (record 101).
        ASSERT_TRUE(t_->table.Locate("ZNAK", "SP0100", loCaseInsensitive));
    }
    TTable& table() { return t_->table; }

    TempDir dir_;
    std::filesystem::path path_;
    std::optional<BoundTable> t_;
};

TEST_F(SharedCursor, LocateFindsARecordRenamedElsewhereAndEditsThatRecord) {
    rename(path_, 99, "SP0100B");
    ASSERT_TRUE(table().Locate("ZNAK", "sp0100b", loCaseInsensitive));
    EXPECT_EQ(t_->current(), "SP0100B");
    EXPECT_EQ(t_->window(), "SP0099 SP0100 [SP0100B] SP0101 SP0102");
    table().Edit();
    table().FieldByName("ADRES").SetAsString("ul. Nowa 1");
    table().Post();
    auto stored = engine::Table::open(path_);
    EXPECT_EQ(stored.read(99).get(1), "ul. Nowa 1");
    EXPECT_EQ(stored.read(101).get(1), std::nullopt);
}

TEST_F(SharedCursor, RefreshStaysOnTheCurrentRecordRenamedElsewhere) {
    rename(path_, 101, "SQ0000X");
    table().Refresh();
    EXPECT_EQ(t_->current(), "SQ0000X");
    EXPECT_EQ(t_->window(), "SP0196 SP0197 SP0198 SP0199 [SQ0000X]");
}

// The new callsign sorts into the rows the cursor has read: its cached blocks hold the old one.
TEST_F(SharedCursor, CancelAfterAnEditThatReadTheRenamedRecordStaysOnIt) {
    rename(path_, 101, "SP0099A");
    table().Edit();
    EXPECT_EQ(t_->current(), "SP0099A");
    table().FieldByName("ADRES").SetAsString("ul. Nowa 1");
    table().Cancel();
    EXPECT_EQ(t_->current(), "SP0099A");
    EXPECT_EQ(t_->current("ADRES"), std::nullopt);
    EXPECT_EQ(t_->window(), "SP0098 SP0099 [SP0099A] SP0101 SP0102");
}

TEST_F(SharedCursor, PostOfACallsignAppendedElsewhereIsRefusedAndKeepsBoth) {
    append(path_, "SP7NOWA");
    table().Edit();
    table().FieldByName("ZNAK").SetAsString("SP7NOWA");
    try {
        table().Post();
        ADD_FAILURE() << "the second SP7NOWA was posted";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.code(), engine::ErrorCode::KeyViolation);
    }
    EXPECT_EQ(table().State(), TDataSetState::dsEdit);
    EXPECT_EQ(t_->current(), "SP7NOWA");  // the typed value stays for correcting
    table().Cancel();
    EXPECT_EQ(t_->current(), "SP0100");
    ASSERT_TRUE(table().Locate("ZNAK", "sp7nowa", loCaseInsensitive));
    EXPECT_EQ(t_->current(), "SP7NOWA");
    for (const auto& f : engine::check(path_)) ADD_FAILURE() << f.text;
}

// Next and Prior from the current record after another program's write around it. Rows the
// grid already shows are shown as read (others' changes appear after Refresh), so the cursor
// here has one row: every move reads.
struct NeighbourCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> write;
    const char* after_next;
    const char* after_prior;  // from where Next went
};

void PrintTo(const NeighbourCase& c, std::ostream* os) {
    *os << c.name;
}

const NeighbourCase kNeighbourCases[] = {
    {"AppendAfter", [](auto& p) { append(p, "SP0100A"); }, "SP0100A", "SP0100"},
    {"RenameOfTheNext", [](auto& p) { rename(p, 102, "SZ0000"); }, "SP0102", "SP0100"},
    {"DeleteOfTheNext", [](auto& p) { engine::Table::open(p).remove(102); }, "SP0102", "SP0100"},
    {"DeleteThenReindex",
     [](auto& p) {
         engine::Table::open(p).remove(102);
         engine::reindex(p);
     },
     "SP0102", "SP0100"},
};

class SharedCursorMoves : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(SharedCursorMoves, GoToTheNeighboursThereNow) {
    TempDir dir;
    const auto path = make_station_table(dir.path(), numbered(200));
    BoundTable t(path, 1);
    ASSERT_TRUE(t.table.Locate("ZNAK", "SP0100", loCaseInsensitive));
    GetParam().write(path);
    t.table.Next();
    EXPECT_EQ(t.current(), GetParam().after_next);
    t.table.Prior();
    EXPECT_EQ(t.current(), GetParam().after_prior);
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedCursorMoves, ::testing::ValuesIn(kNeighbourCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace station::testing

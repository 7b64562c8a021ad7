// The table beside the programs users open it with. Spreadsheets and conversion tools save a
// dBASE file by writing a new one and renaming it over the old (or by removing the old one and
// making it again), and clear the header's index flag and code page byte as they go. A handle
// still open on the old file must not write where nobody will ever read, a refresh must show
// the new file, and reindex must give the saved table back its index and its code page.
//
// other_programs/calc_saved_sp.dbf is what LibreOffice Calc 7.4 saved (character set Windows-1250)
// after opening the table kCalcStations makes: the records byte for byte, header bytes 28 (index
// flag) and 29 (code page) zero, and its own date.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/engine_error.h"
#include "engine/file_io.h"
#include "engine/locks.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"
#include "tests/support/station_tables.h"

namespace engine {
namespace {

using testing::code_of;
using testing::read_file;
using testing::ScratchFolder;
using testing::station;
using testing::write_file;

const std::vector<test_support::Station> kCalcStations = {
    {"SP9ABC", "Kraków ul. Żółta 1", "Łukasz", "KO00AA", "MAL"},
    {"SP1XYZ", "Szczecin", "Jan", "JO73AA", "ZAC"},
    {"SQ5AAA", "Warszawa", "Anna", "KO02AA", "MAZ"},
};

std::string calc_saved_table() {
    return read_file(std::string(ETERSPIS_SOURCE_DIR) +
                     "/tests/engine/other_programs/calc_saved_sp.dbf");
}

// How another program puts its new file in place.
enum class Saving {
    RenamedOver,     // a new file written beside and renamed over the old (LibreOffice Calc)
    RemovedAndMade,  // the old file removed, a new one made under its name (ogr2ogr -overwrite)
};

void save_as_other_program(const std::filesystem::path& path, const std::string& bytes,
                           Saving how) {
    if (how == Saving::RenamedOver) {
        const auto fresh = path.string() + ".saving";
        write_file(fresh, bytes);
        std::filesystem::rename(fresh, path);
    } else {
        std::filesystem::remove(path);
        write_file(path, bytes);
    }
}

// The files of another table of stations, to put in place of the one a test opened.
struct OtherTable {
    std::string dbf, mdx;
};

OtherTable other_table(const std::vector<std::string>& callsigns) {
    ScratchFolder elsewhere;
    const auto path = testing::make_station_table(elsewhere, callsigns);
    return {read_file(path), read_file(path.parent_path() / "SP.MDX")};
}

// ---- a write into a replaced table ------------------------------------------------------------

struct ReplacedWrite {
    const char* name;
    Saving saving;
    // Runs on the handle opened before the save; `edit_begun` when the record lock was taken
    // before it (an edit in progress).
    std::function<void(Table&)> write;
    bool edit_begun = false;
};

const ReplacedWrite kReplacedWrites[] = {
    {"AppendAfterRename", Saving::RenamedOver, [](Table& t) { t.append(station(t, "SP4NEW")); }},
    {"AppendAfterRemove", Saving::RemovedAndMade, [](Table& t) { t.append(station(t, "SP4NEW")); }},
    {"UpdateOfAnEditBegunBefore", Saving::RenamedOver,
     [](Table& t) { t.update(1, t.read(1), station(t, "SP1CHANGED")); }, true},
    {"Update", Saving::RenamedOver,
     [](Table& t) { t.update(2, t.read(2), station(t, "SP2CHANGED")); }},
    {"Remove", Saving::RemovedAndMade, [](Table& t) { t.remove(1); }},
    {"Edit", Saving::RenamedOver, [](Table& t) { t.lock_record(2); }},
    {"Batch", Saving::RenamedOver,
     [](Table& t) {
         RecordBatch batch(t.blank_record().layout());
         for (const char* callsign : {"SP4NEW", "SP5NEW"}) batch.add(station(t, callsign));
         std::vector<uint32_t> recnos;
         t.append_all(batch, recnos);
     }},
    {"WriteBatch", Saving::RenamedOver, [](Table& t) { Table::WriteBatch batch(t); }},
};

void PrintTo(const ReplacedWrite& c, std::ostream* out) {
    *out << c.name;
}

class ReplacedTable : public ::testing::TestWithParam<ReplacedWrite> {};

TEST_P(ReplacedTable, AWriteIsRefusedAndReachesNeitherFile) {
    const ReplacedWrite& c = GetParam();
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    Table table = Table::open(path);
    if (c.edit_begun) table.lock_record(1);
    // The old file, as the handle holds it.
    std::ifstream old_file(path, std::ios::binary);
    const std::string old_bytes = read_file(path);

    const OtherTable other = other_table({"SP1A", "SP2B", "SP3C"});
    save_as_other_program(path, other.dbf, c.saving);
    save_as_other_program(dir / "stacje/SP.MDX", other.mdx, c.saving);

    try {
        c.write(table);
        FAIL() << "the write went into a file that no longer has its name";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::TableReplaced) << e.what();
        EXPECT_EQ(e.lines().front(), "The table was replaced by another program.");
        EXPECT_NE(std::string(e.what()).find("Refresh the table"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_file(path), other.dbf);
    EXPECT_EQ(read_file(dir / "stacje/SP.MDX"), other.mdx);
    old_file.seekg(0);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old_file), {}), old_bytes);

    // Refreshed, the handle writes to the files in place.
    table.refresh();
    EXPECT_EQ(code_of([&] { c.write(table); }), ErrorCode::None);
    EXPECT_TRUE(testing::faults(path).empty());
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, ReplacedTable, ::testing::ValuesIn(kReplacedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplacedTable, AStationAddedAfterARefreshIsInTheNewTable) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    Table table = Table::open(path);
    const auto before = testing::callsigns_in_order(table);

    const OtherTable other = other_table({"SP1A", "SP2B", "SP3C"});
    save_as_other_program(path, other.dbf, Saving::RenamedOver);
    save_as_other_program(dir / "stacje/SP.MDX", other.mdx, Saving::RenamedOver);
    // Reads without a refresh may still show the old file; the refresh shows the new one.
    EXPECT_EQ(before, testing::callsigns_in_order(table));
    table.refresh();
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1A", "SP2B", "SP3C"}));

    table.append(station(table, "SP4D"));
    Table fresh = Table::open(path);
    EXPECT_EQ(testing::callsigns_in_order(fresh),
              (std::vector<std::string>{"SP1A", "SP2B", "SP3C", "SP4D"}));
    EXPECT_TRUE(testing::faults(path).empty());
}

TEST(ReplacedTable, TheIndexRemovedRefusesWritesAndARebuiltOneIsTaken) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    const auto index = dir / "stacje/SP.MDX";
    Table table = Table::open(path);

    // Our own rebuild renames a new index over the old: the handle takes it and writes on.
    reindex(path);
    table.append(station(table, "SP3C"));
    EXPECT_TRUE(testing::faults(path).empty());

    // An index removed: keys written to it would be lost for everybody.
    std::filesystem::remove(index);
    try {
        table.append(station(table, "SP4D"));
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::TableReplaced);
        EXPECT_EQ(e.lines().back(), file_context(index));
    }
    Table fresh = Table::open(path);
    EXPECT_EQ(fresh.record_count(), 3u);
    // Refreshed, the table is judged as an open judges it: no index, nothing to write to.
    table.refresh();
    EXPECT_TRUE(table.read_only());
    EXPECT_FALSE(table.find_tag("ZNAK"));
}

TEST(ReplacedTable, ARefreshJudgesTheNewTableAsAnOpenDoes) {
    ScratchFolder dir;
    const auto path = test_support::make_station_table(dir.path(), kCalcStations);
    Table table = Table::open(path);
    ASSERT_FALSE(table.read_only());
    save_as_other_program(path, calc_saved_table(), Saving::RenamedOver);

    table.refresh();
    EXPECT_TRUE(table.read_only());
    EXPECT_FALSE(table.find_tag("ZNAK"));
    EXPECT_EQ(table.read_only_reason(), Table::open(path).read_only_reason());
    EXPECT_EQ(code_of([&] { table.append(station(table, "SP4NEW")); }), ErrorCode::ReadOnlyTable);
    EXPECT_EQ(table.read(1).get(1), "Kraków ul. Żółta 1");
}

TEST(ReplacedTable, ANewStructureIsReportedAndTheOldFileIsNotWritten) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    Table table = Table::open(path);
    ScratchFolder elsewhere;
    const auto wider = elsewhere / "sp.dbf";
    auto fields = testing::station_fields();
    fields[0].length = 80;  // ogr2ogr's default width
    create(wider, fields);
    save_as_other_program(path, read_file(wider), Saving::RenamedOver);

    try {
        table.refresh();
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::HeaderCorrupt);
        EXPECT_NE(std::string(e.what()).find("structure changed"), std::string::npos);
    }
    EXPECT_EQ(code_of([&] { table.append(station(table, "SP2B")); }), ErrorCode::TableReplaced);
    EXPECT_EQ(read_file(path), read_file(wider));
}

// ---- a table a spreadsheet saved ---------------------------------------------------------------

TEST(SavedBySpreadsheet, CheckSaysReindexMendsItAndReindexGivesBackIndexAndCodePage) {
    ScratchFolder dir;
    const auto path = test_support::make_station_table(dir.path(), kCalcStations);
    const std::string ours = read_file(path);
    const std::string saved = calc_saved_table();
    // The spreadsheet kept every record byte for byte (so the old index still fits them).
    ASSERT_EQ(saved.size(), ours.size());
    ASSERT_EQ(saved.substr(32), ours.substr(32));
    ASSERT_EQ(saved[28], 0);
    ASSERT_EQ(saved[29], 0);
    save_as_other_program(path, saved, Saving::RenamedOver);

    const auto findings = check(path);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].kind, Finding::Kind::HeaderFlag);
    EXPECT_NE(findings[0].text.find("does not name it"), std::string::npos);
    EXPECT_EQ(findings[1].kind, Finding::Kind::CodePage);
    EXPECT_FALSE(findings[1].is_fault());
    for (const Finding& f : findings) EXPECT_TRUE(f.reindex_mends) << f.text;

    const ReindexReport report = reindex(path, TagSpec{"ZNAK", "ZNAK", true});
    EXPECT_TRUE(report.index_named_again);
    EXPECT_TRUE(report.code_page_declared);
    const std::string mended = read_file(path);
    EXPECT_EQ(mended[28], 1);
    EXPECT_EQ(static_cast<uint8_t>(mended[29]), 0xC8);
    EXPECT_EQ(mended.substr(32), ours.substr(32));
    EXPECT_TRUE(check(path).empty());
    Table table = Table::open(path);
    EXPECT_FALSE(table.read_only());
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1XYZ", "SP9ABC", "SQ5AAA"}));
}

// A writer that never lets go of the append lock keeps every pass from being judged; a header
// flag no append explains is reported all the same (after the check's ten seconds of passes).
TEST(SavedBySpreadsheet, ACheckBesideAWriterThatNeverStopsStillReportsTheHeader) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    std::string bytes = read_file(path);
    bytes[28] = 0;
    write_file(path, bytes);
    File writer(path, File::Mode::ReadWrite);
    locks::ByteLock appending;
    ASSERT_TRUE(appending.acquire(writer.fd(), locks::kAppend, locks::Patience::Short));

    const auto findings = check(path);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].kind, Finding::Kind::HeaderFlag);
    EXPECT_TRUE(findings[0].reindex_mends);
    EXPECT_EQ(findings[1].kind, Finding::Kind::Unjudged);
    EXPECT_TRUE(findings[1].is_fault());
    EXPECT_NE(findings[1].text.find("not judged"), std::string::npos);
}

struct CodePageCase {
    uint8_t stored;
    bool declared;  // reindex writes 0xC8
};

class CodePageByte : public ::testing::TestWithParam<CodePageCase> {};

// Only a table that declares no code page gets one; any other byte stays as it is.
TEST_P(CodePageByte, ReindexDeclaresWindows1250OnlyWhereNoneWasDeclared) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    std::string bytes = read_file(path);
    bytes[29] = static_cast<char>(GetParam().stored);
    write_file(path, bytes);

    const auto notes = check(path);
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const Finding& f) { return f.kind == Finding::Kind::CodePage; }),
              GetParam().declared ? 1 : 0);
    const ReindexReport report = reindex(path);
    EXPECT_EQ(report.code_page_declared, GetParam().declared);
    EXPECT_FALSE(report.index_named_again);
    EXPECT_EQ(static_cast<uint8_t>(read_file(path)[29]),
              GetParam().declared ? 0xC8 : GetParam().stored);
    EXPECT_TRUE(check(path).empty());
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, CodePageByte,
                         ::testing::Values(CodePageCase{0x00, true}, CodePageCase{0x57, false},
                                           CodePageCase{0xC8, false}));

}  // namespace
}  // namespace engine

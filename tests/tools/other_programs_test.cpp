// eterspis-table after the programs users open the table with: a spreadsheet's save (index flag
// and code page byte cleared), a conversion tool's own field widths, an office suite holding
// the whole file while it has the table open. Every finding says what to run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/table_admin.h"
#include "tool_runner.h"
#include "tools/station_layout.h"

namespace tools::testing {
namespace {

namespace fs = std::filesystem;

const std::string kStations =
    "ZNAK,ADRES,IMIE,LOK,WOJ\n"
    "SP9ABC,Kraków ul. Żółta 1,Łukasz,KO00AA,MAL\n"
    "SP1XYZ,Szczecin,Jan,JO73AA,ZAC\n";

struct Table {
    ScratchDirectory dir;
    fs::path dbf = dir / "sp.dbf";

    Table() {
        write_file(dir / "in.csv", kStations);
        EXPECT_EQ(run_tool({"create", dbf}).exit_code, 0);
        EXPECT_EQ(run_tool({"import", dbf, dir / "in.csv"}).exit_code, 0);
    }

    // What a spreadsheet's save leaves: a new file, renamed over the old, without the index
    // flag (byte 28) and the code page (byte 29).
    void save_as_spreadsheet() {
        std::string bytes = read_file(dbf);
        bytes[28] = bytes[29] = 0;
        write_file(dir / "saving", bytes);
        fs::rename(dir / "saving", dbf);
    }
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TableToolAfterASpreadsheetSave, CheckNamesTheRemedyAndReindexWhatItFound) {
    Table t;
    const std::string exported = run_tool({"export", t.dbf}).out;
    t.save_as_spreadsheet();

    const ToolRun checked = run_tool({"check", t.dbf});
    EXPECT_EQ(checked.exit_code, 1);
    const auto lines = lines_of(checked.out);
    ASSERT_EQ(lines.size(), 3u) << checked.out;
    EXPECT_EQ(lines[0].rfind("header: An index file lies beside the table", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("note: The table declares no code page", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("index: no tag ZNAK", 0), 0u) << lines[2];
    const std::string remedy = "Mend with: eterspis-table reindex " + t.dbf.string();
    for (const auto& line : lines) EXPECT_TRUE(line.ends_with(". " + remedy)) << line;

    const ToolRun reindexed = run_tool({"reindex", t.dbf});
    EXPECT_EQ(reindexed.exit_code, 0) << reindexed.err;
    EXPECT_TRUE(reindexed.err_has("the table no longer named its index: another program saved it"))
        << reindexed.err;
    EXPECT_FALSE(reindexed.err_has("missing or unreadable")) << reindexed.err;
    EXPECT_TRUE(reindexed.err_has("it now declares Windows-1250")) << reindexed.err;

    const std::string mended = read_file(t.dbf);
    EXPECT_EQ(mended[28], 1);
    EXPECT_EQ(static_cast<unsigned char>(mended[29]), 0xC8);
    const ToolRun clean = run_tool({"check", t.dbf});
    EXPECT_EQ(clean.exit_code, 0) << clean.out;
    EXPECT_EQ(run_tool({"export", t.dbf}).out, exported);
}

// A conversion tool's default fields are 80 characters wide: reindex cannot change that.
TEST(TableToolAfterAConversion, OtherFieldWidthsAreToldWithExportCreateImport) {
    ScratchDirectory dir;
    const fs::path dbf = dir / "sp.dbf";
    auto fields = station_fields();
    for (auto& field : fields) field.length = 80;
    engine::create(dbf, fields, station_tag());

    const ToolRun checked = run_tool({"check", dbf});
    EXPECT_EQ(checked.exit_code, 1);
    for (const auto& line : lines_of(checked.out)) {
        EXPECT_EQ(line.find("Mend with"), std::string::npos) << line;
        EXPECT_EQ(line.rfind("layout: field ", 0), 0u) << line;
    }
    EXPECT_TRUE(checked.err_has("reindex cannot change the fields")) << checked.err;
    EXPECT_TRUE(checked.err_has("export the stations (eterspis-table export " + dbf.string() +
                                " > stations.csv), create a new table and import them"))
        << checked.err;
}

// An office suite holds a classic lock from byte 0 to past the end while a document or a
// database connection has the table open (here this test process: the tool is another one).
TEST(TableToolBesideAnOfficeSuite, AWholeFileLockIsNamedAndTheFindingsStillShown) {
    Table t;
    t.save_as_spreadsheet();
    const int fd = ::open(t.dbf.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &whole), 0);

    const ToolRun checked = run_tool({"check", t.dbf});
    EXPECT_EQ(checked.exit_code, 1);
    EXPECT_EQ(lines_of(checked.out).size(), 3u) << checked.out;
    EXPECT_TRUE(checked.err_has("another program has the table open (a lock over the whole file)"))
        << checked.err;
    EXPECT_FALSE(checked.err_has("kept writing")) << checked.err;

    const ToolRun reindexed = run_tool({"reindex", t.dbf});
    EXPECT_EQ(reindexed.exit_code, 2);
    EXPECT_TRUE(reindexed.err_has(
        "Another program has the table open (a lock over the whole file): close it first."))
        << reindexed.err;
    EXPECT_EQ(read_file(t.dbf)[28], 0);  // nothing written

    ::close(fd);  // the office suite closes the table
    EXPECT_EQ(run_tool({"reindex", t.dbf}).exit_code, 0);
    EXPECT_EQ(run_tool({"check", t.dbf}).exit_code, 0);
}

}  // namespace
}  // namespace tools::testing

// Runs the built eterspis-table the way a user does and checks its files and outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace tools::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The eight commands the help tests look for: the general help must list each as two spaces, the
// name and a space, and each must have its own usage line.
const char* const kCommands[] = {"create",  "import", "export", "check",
                                 "reindex", "delete", "sample", "find"};

// 60 characters exactly: what ADRES keeps of a longer address.
const std::string kLongAddressKept = "ul. Żółtej Gęśli Jaźni 123/45 m. 6, klatka B, piętro czwarte";

// Stations to import: columns in another order and letter case, Polish letters, quoting,
// and five rows that must be rejected (lines 5, 6, 7, 9-10 and 12).
const std::string kStationsCsv =
    "imie,ZNAK,Adres,lok,WOJ\n"                                        // 1
    "Łukasz,SP9ABC,\"ul. Źródlana 12/3, 31-042 Kraków\",JO90MD,MLP\n"  // 2
    "Małgorzata,sp9źx,\"ul. \"\"Różana\"\" 5\",JO90NA,SLK\n"           // 3
    "Jan,SQ2AB,,,POM\n"                                                // 4
    "Anna,SP9ABC,ul. Inna 1,JO90AA,MLP\n"                              // 5 duplicate
    "Иван,SP5ZZZ,ul. Długa 1,KO02MF,MAZ\n"                             // 6 not in 1250
    "Piotr,SP5XYZ,ul. Długa 1\n"                                       // 7 too few cells
    "Zenon,SP3LONG,\"" +
    kLongAddressKept +
    ", 00-950 Warszawa\",JO82KK,WLK\n"                         // 8 cut
    "Ewa,SN1Q,\"ul. Krótka 1\n70-001 Szczecin\",JO73HK,ZPM\n"  // 9-10 line break, kept
    "Adam,sq2ab,,JO94,POM\n"                                   // 11
    ",,,,\n";                                                  // 12 no callsign

// The stations above that go in, in callsign order (byte order of code page 1250: capitals
// before small letters).
const std::string kStationsExported =
    "ZNAK,ADRES,IMIE,LOK,WOJ\n"
    "SN1Q,\"ul. Krótka 1\n70-001 Szczecin\",Ewa,JO73HK,ZPM\n"
    "SP3LONG,\"" +
    kLongAddressKept +
    "\",Zenon,JO82KK,WLK\n"
    "SP9ABC,\"ul. Źródlana 12/3, 31-042 Kraków\",Łukasz,JO90MD,MLP\n"
    "SQ2AB,,Jan,,POM\n"
    "sp9źx,\"ul. \"\"Różana\"\" 5\",Małgorzata,JO90NA,SLK\n"
    "sq2ab,,Adam,JO94,POM\n";

// Counts newline bytes, not CSV records, so a quoted cell holding a line break adds a line; the
// callers' expected counts (3001, 4) rely on no such cell being in those exports.
std::size_t count_lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A table made by create + import of kStationsCsv.
struct StationTable {
    // The paths below are built from dir, so dir must stay declared first, since members are
    // initialised in declaration order; the index is the upper-case SP.MDX beside the lower-case
    // sp.dbf, the name create is shown to make.
    ScratchDirectory dir;
    fs::path dbf = dir / "sp.dbf";
    fs::path mdx = dir / "SP.MDX";
    fs::path csv = dir / "stations.csv";

    // Creating must succeed; the import's run is returned so each test can check its exit code,
    // which is 1 for kStationsCsv because some of its rows are rejected.
    ToolRun fill() {
        write_file(csv, kStationsCsv);
        EXPECT_EQ(run_tool({"create", dbf}).exit_code, 0);
        return run_tool({"import", dbf, csv});
    }
};

// Each of the three spellings of general help must exit 0 and show every command.
TEST(TableToolHelp, ListsEveryCommandAndExplainsEach) {
    for (const Args& args : {Args{"--help"}, Args{"help"}, Args{"-h"}}) {
        auto run = run_tool(args);
        EXPECT_EQ(run.exit_code, 0);
        for (const char* command : kCommands) {
            EXPECT_NE(run.out.find(std::string("  ") + command + " "), std::string::npos)
                << command;
        }
    }
    // A command's own help must start with its usage line, write nothing to standard error, and be
    // the same text as help COMMAND in every spelling.
    for (const char* command : kCommands) {
        auto run = run_tool({command, "--help"});
        EXPECT_EQ(run.exit_code, 0) << command;
        // rfind from position 0 can only match at the very start, so this is a prefix test.
        EXPECT_EQ(run.out.rfind(std::string("usage: eterspis-table ") + command + " ", 0), 0u)
            << run.out;
        EXPECT_EQ(run.err, "");
        // "help COMMAND" (and "--help COMMAND") is that command's help, not the general one.
        for (const char* help : {"help", "--help", "-h"}) {
            auto asked = run_tool({help, command});
            EXPECT_EQ(asked.exit_code, 0) << help << " " << command;
            EXPECT_EQ(asked.out, run.out) << help << " " << command;
            EXPECT_EQ(asked.err, "");
        }
    }
}

// ETERSPIS_VERSION comes from the build; the output must be exactly the name, a space, the version
// and one newline.
TEST(TableToolVersion, TellsTheProjectVersion) {
    auto run = run_tool({"--version"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, std::string("eterspis-table ") + ETERSPIS_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

// Wrong command lines: no command, an unknown one, missing or extra operands, an option the
// command does not take, a count that is not a number or too large, a negative seed, and help for
// an unknown command or with an extra operand.
TEST(TableToolArguments, MistakesGiveOneLineAndExitTwo) {
    const Args cases[] = {
        {},
        {"frobnicate"},
        {"create"},
        {"create", "a.dbf", "b.dbf"},
        {"import", "a.dbf"},
        {"export", "a.dbf", "--seed", "1"},
        {"sample", "a.dbf"},
        {"sample", "a.dbf", "--count", "many"},
        {"sample", "a.dbf", "--count", "5", "--seed", "-1"},
        {"sample", "a.dbf", "--count", "999999999999"},
        {"find", "a.dbf"},
        {"help", "frobnicate"},
        {"help", "import", "a.dbf"},
    };
    // The runs share one empty directory, so the check after the loop proves no mistaken command
    // line left a file behind.
    ScratchDirectory dir;
    for (const auto& args : cases) {
        auto run = run_tool(args, dir.path());
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err_lines().size(), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("eterspis-table", 0), 0u) << run.err;
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(TableToolFiles, UnreadableOrMissingFilesGiveOneLineAndExitTwo) {
    StationTable t;
    // kStationsCsv has rejected rows, so the import exits 1; the table and index it made are then
    // copied to locked_dir, where the table gets no permissions.
    ASSERT_EQ(t.fill().exit_code, 1);
    fs::permissions(t.csv, fs::perms::none);
    fs::path locked_dir = t.dir / "locked";
    fs::create_directory(locked_dir);
    fs::copy_file(t.dbf, locked_dir / "sp.dbf");
    fs::copy_file(t.mdx, locked_dir / "SP.MDX");
    fs::permissions(locked_dir / "sp.dbf", fs::perms::none);

    struct Case {
        Args args;
        bool as_nobody;
    };
    // Missing files and a directory given as the CSV need no other user, while the unreadable
    // files are opened as nobody; each must exit 2 with one line naming the tool and the command.
    const Case cases[] = {
        {{"export", t.dir / "missing.dbf"}, false},
        {{"find", t.dir / "missing.dbf", "SP9ABC"}, false},
        {{"check", t.dir / "missing.dbf"}, false},
        {{"import", t.dbf, t.dir / "missing.csv"}, false},
        {{"import", t.dbf, locked_dir}, false},
        {{"import", t.dbf, t.csv}, true},
        {{"export", locked_dir / "sp.dbf"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        auto run = run_tool(c.args, t.dir.path(), c.as_nobody);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(run.err_lines().size(), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("eterspis-table " + c.args[0] + ": ", 0), 0u) << run.err;
    }
}

TEST(TableToolCreate, MakesAnEmptyStationTableAndNeverOverwrites) {
    ScratchDirectory dir;
    auto dbf = dir / "sp.dbf";
    ASSERT_EQ(run_tool({"create", dbf}).exit_code, 0);
    ASSERT_TRUE(fs::exists(dir / "SP.MDX"));
    EXPECT_EQ(run_tool({"export", dbf}).out, "ZNAK,ADRES,IMIE,LOK,WOJ\n");
    EXPECT_EQ(run_tool({"check", dbf}).exit_code, 0);

    // One row is imported so the table is no longer empty; a second create must then exit 2 and
    // leave the table byte for byte as it was.
    write_file(dir / "s.csv", "ZNAK\nSP1A\n");
    ASSERT_EQ(run_tool({"import", dbf, dir / "s.csv"}).exit_code, 0);
    std::string before = read_file(dbf);
    auto again = run_tool({"create", dbf});
    EXPECT_EQ(again.exit_code, 2);
    EXPECT_EQ(again.err_lines().size(), 1u);
    EXPECT_EQ(read_file(dbf), before);
}

TEST(TableToolImport, AddsGoodRowsAndReportsTheOthersByLine) {
    StationTable t;
    auto run = t.fill();
    EXPECT_EQ(run.exit_code, 1);
    const std::string where = t.csv.string() + ":";
    // err_has matches part of a line, so these messages may carry more text after them, such as
    // the quoted callsign the next test shows.
    EXPECT_TRUE(run.err_has(where + "5: rejected: duplicate callsign")) << run.err;
    EXPECT_TRUE(run.err_has(where + "6: rejected: character \"И\" in IMIE")) << run.err;
    EXPECT_TRUE(run.err_has(where + "7: rejected: wrong number of cells")) << run.err;
    EXPECT_TRUE(run.err_has(where + "8: ADRES cut to 60 characters")) << run.err;
    EXPECT_TRUE(run.err_has(where + "12: rejected: no callsign")) << run.err;
    EXPECT_EQ(run.err_lines().back(), "import: 6 stations added, 4 rows rejected, 1 text cut");

    auto exported = run_tool({"export", t.dbf});
    EXPECT_EQ(exported.exit_code, 0);
    EXPECT_EQ(exported.out, kStationsExported);
}

// A row's fate may be known only when its chunk is written (a callsign taken by an earlier
// row, or by the table): what is said of the rows still comes in line order, and a row that is
// refused is not said to be cut.
TEST(TableToolImport, TellsOfTheRowsInLineOrder) {
    StationTable t;
    ASSERT_EQ(run_tool({"create", t.dbf}).exit_code, 0);
    const std::string cut_row = "SP3C," + std::string(61, 'a') + "\n";
    std::string csv = "ZNAK,ADRES\n";
    csv += "SP1A,x\n";                    // 2
    csv += "SP1A,y\n";                    // 3 taken by line 2
    csv += "SP2B\n";                      // 4 too few cells
    csv += cut_row;                       // 5 cut
    csv += "sp1a,z\n";                    // 6
    csv += "SP1A,w\n";                    // 7 taken by line 2
    csv += cut_row;                       // 8 taken by line 5, so not cut
    csv += "SP4D,ul. Polna 1, Kraków\n";  // 9 an unquoted comma: too many cells, not cut
    write_file(t.csv, csv);
    const std::string where = t.csv.string() + ":";
    const std::vector<std::string> first = {
        where + "3: rejected: duplicate callsign \"SP1A\"",
        where + "4: rejected: wrong number of cells: 1 instead of 2",
        where + "5: ADRES cut to 60 characters",
        where + "7: rejected: duplicate callsign \"SP1A\"",
        where + "8: rejected: duplicate callsign \"SP3C\"",
        where + "9: rejected: wrong number of cells: 3 instead of 2",
        "import: 3 stations added, 5 rows rejected, 1 text cut"};
    // Comparing whole lists checks the order of the messages and that nothing else is printed.
    EXPECT_EQ(run_tool({"import", t.dbf, t.csv}).err_lines(), first);

    // Again: now the table holds every callsign.
    const std::vector<std::string> again = {
        where + "2: rejected: duplicate callsign \"SP1A\"",
        where + "3: rejected: duplicate callsign \"SP1A\"",
        where + "4: rejected: wrong number of cells: 1 instead of 2",
        where + "5: rejected: duplicate callsign \"SP3C\"",
        where + "6: rejected: duplicate callsign \"sp1a\"",
        where + "7: rejected: duplicate callsign \"SP1A\"",
        where + "8: rejected: duplicate callsign \"SP3C\"",
        where + "9: rejected: wrong number of cells: 3 instead of 2",
        "import: 0 stations added, 8 rows rejected, 0 texts cut"};
    // Now every well-formed row clashes with the table: 0 added, 8 rejected, and the summary says
    // "texts" for a count of 0 but "text" for 1.
    EXPECT_EQ(run_tool({"import", t.dbf, t.csv}).err_lines(), again);
    // Header plus SP1A, SP3C and sp1a: the second import added nothing.
    EXPECT_EQ(count_lines(run_tool({"export", t.dbf}).out), 4u);
}

TEST(TableToolImport, ExportImportsBackToTheSameTable) {
    StationTable t;
    t.fill();
    auto first = run_tool({"export", t.dbf}).out;
    auto copy_csv = t.dir / "copy.csv", copy = t.dir / "copy.dbf";
    // A byte order mark and CRLF line ends, as spreadsheet programs write them (a line break
    // inside a quoted cell is the cell's own, and stays).
    std::string with_crlf = "\xEF\xBB\xBF";
    // A quote toggles the state, so a doubled quote inside a cell toggles twice and leaves it
    // unchanged; only newlines outside quotes become CRLF.
    bool quoted = false;
    for (char c : first) {
        if (c == '"') quoted = !quoted;
        with_crlf += c == '\n' && !quoted ? std::string("\r\n") : std::string(1, c);
    }
    write_file(copy_csv, with_crlf);
    ASSERT_EQ(run_tool({"create", copy}).exit_code, 0);
    // Exit 0 means the BOM and CRLF ends caused no rejected row, and the copy must export exactly
    // the same bytes.
    auto imported = run_tool({"import", copy, copy_csv});
    EXPECT_EQ(imported.exit_code, 0) << imported.err;
    EXPECT_EQ(run_tool({"export", copy}).out, first);
}

TEST(TableToolImport, RefusesHeaderRowsItCannotMap) {
    const std::string headers[] = {
        "ZNAK,ADRES,PHONE\n",  // unknown column
        "ZNAK,znak\n",         // named twice
        "ADRES,IMIE\n",        // no callsign column
        "",                    // no header at all
    };
    StationTable t;
    ASSERT_EQ(run_tool({"create", t.dbf}).exit_code, 0);
    std::string before = read_file(t.dbf);
    for (const auto& header : headers) {
        SCOPED_TRACE(header);
        // Each header is followed by a three-cell row; the refusal must come from the header
        // alone, and the final comparison shows no header let anything into the table.
        write_file(t.csv, header + "SP1A,x,y\n");
        auto run = run_tool({"import", t.dbf, t.csv});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err_lines().size(), 1u) << run.err;
    }
    EXPECT_EQ(read_file(t.dbf), before);
}

TEST(TableToolExport, LeavesOutDeletedStations) {
    StationTable t;
    t.fill();
    // Mark record 1 (SP9ABC, the first row that went in) deleted, as another program would.
    std::string dbf = read_file(t.dbf);
    // In the dBASE header, bytes 8 and 9 hold the header length, little-endian; the first record
    // starts there with its deletion flag byte, a space when live, then ZNAK.
    std::size_t header_length =
        static_cast<std::uint8_t>(dbf.at(8)) | static_cast<std::uint8_t>(dbf.at(9)) << 8;
    ASSERT_EQ(dbf.substr(header_length, 7), " SP9ABC");
    dbf[header_length] = '*';
    write_file(t.dbf, dbf);

    std::string expected = kStationsExported;
    auto row = expected.find("SP9ABC,");
    // Drops SP9ABC's whole line, newline included, from the expected export.
    expected.erase(row, expected.find('\n', row) + 1 - row);
    EXPECT_EQ(run_tool({"export", t.dbf}).out, expected);
    // find exits 1 here, as for a callsign that is not in the table.
    EXPECT_EQ(run_tool({"find", t.dbf, "SP9ABC"}).exit_code, 1);
}

TEST(TableToolCheck, FindsADamagedIndexAndReindexRepairsIt) {
    StationTable t;
    t.fill();
    // A fresh table checks clean: exit 0 and nothing printed.
    auto clean = run_tool({"check", t.dbf});
    EXPECT_EQ(clean.exit_code, 0) << clean.out;
    EXPECT_EQ(clean.out, "");

    // Overwrite the first key of the root (with six stations, the only leaf).
    std::string mdx = read_file(t.mdx);
    // The first tag entry gives the tag header's page, and the tag header's first word gives the
    // root page; both count kPage-byte pages, so each is multiplied to get a byte offset.
    std::size_t tag_header = u32_at(mdx, kFirstTagEntry) * kPage;
    std::size_t root = u32_at(mdx, tag_header) * kPage;
    ASSERT_GT(u32_at(mdx, root), 0u);
    // Offset root + 12 is taken as the first key's text per the comment above, and 11 bytes of it
    // are overwritten with Z's.
    mdx.replace(root + 8 + 4, 11, "ZZZZZZZZZZZ");
    write_file(t.mdx, mdx);

    auto damaged = run_tool({"check", t.dbf});
    EXPECT_EQ(damaged.exit_code, 1);
    // check prints what it finds on standard output and exits 1; at least one line is required.
    EXPECT_GT(count_lines(damaged.out), 0u);

    // reindex rebuilds the index from the table, after which check is clean and export gives the
    // original order again.
    EXPECT_EQ(run_tool({"reindex", t.dbf}).exit_code, 0);
    auto repaired = run_tool({"check", t.dbf});
    EXPECT_EQ(repaired.exit_code, 0) << repaired.out;
    EXPECT_EQ(run_tool({"export", t.dbf}).out, kStationsExported);
}

TEST(TableToolCheck, ReindexMakesAMissingOrUnreadableIndexAnew) {
    for (const char* damage : {"missing", "garbage"}) {
        SCOPED_TRACE(damage);
        StationTable t;
        t.fill();
        // The second kind of damage replaces the index with 700 bytes of 'x'.
        if (std::string(damage) == "missing")
            std::filesystem::remove(t.mdx);
        else
            write_file(t.mdx, std::string(700, 'x'));
        // export must fail with the index missing or unreadable; reindex must then make a working
        // one from the table alone.
        EXPECT_NE(run_tool({"export", t.dbf}).exit_code, 0);
        auto reindexed = run_tool({"reindex", t.dbf});
        EXPECT_EQ(reindexed.exit_code, 0) << reindexed.err;
        EXPECT_EQ(run_tool({"check", t.dbf}).exit_code, 0);
        EXPECT_EQ(run_tool({"export", t.dbf}).out, kStationsExported);
    }
}

TEST(TableToolFind, MatchesWholeCallsignIgnoringCaseOfPolishLettersToo) {
    StationTable t;
    t.fill();
    struct Case {
        std::string query;
        int exit_code;
        std::string out;
    };
    // Ź and ź match across case, so the matching folds Polish letters too; a prefix (SP9) or a
    // trailing star does not match, and no match gives exit 1 with empty output.
    const Case cases[] = {
        {"SP9ŹX", 0, "sp9źx,\"ul. \"\"Różana\"\" 5\",Małgorzata,JO90NA,SLK\n"},
        {"sp9abc", 0, "SP9ABC,\"ul. Źródlana 12/3, 31-042 Kraków\",Łukasz,JO90MD,MLP\n"},
        // Both SQ2AB and sq2ab match: the first in callsign order wins.
        {"Sq2Ab", 0, "SQ2AB,,Jan,,POM\n"},
        {"SP9", 1, ""},
        {"SP9ABC*", 1, ""},
        {"SP0NONE", 1, ""},
    };
    for (const auto& c : cases) {
        auto run = run_tool({"find", t.dbf, c.query});
        EXPECT_EQ(run.exit_code, c.exit_code) << c.query;
        EXPECT_EQ(run.out, c.out) << c.query;
    }
}

// Header date bytes, which say when the files were written and nothing about their content
// (import writes today's date).
std::string without_dates(std::string bytes, bool index_file) {
    // Blanks only a range that lies wholly inside the file, so a short file is left as it is
    // instead of throwing.
    auto blank = [&](std::size_t offset, std::size_t length) {
        if (offset + length <= bytes.size()) bytes.replace(offset, length, length, '\0');
    };
    // The table has one date, bytes 1 to 3 of its header.
    if (!index_file) {
        blank(1, 3);  // last update
        return bytes;
    }
    // The index has two dates in its header and one more in each tag's header page, at byte 257.
    blank(1, 3);   // created
    blank(44, 3);  // last update
    // Walks 32-byte tag entries from kFirstTagEntry to byte 2048 or the file's end, skipping
    // entries with page 0; an entry with page 4 blanks bytes 2305 to 2307.
    for (std::size_t entry = kFirstTagEntry;
         entry + 32 <= std::min<std::size_t>(bytes.size(), 2048); entry += 32) {
        std::uint32_t page = u32_at(bytes, entry);
        if (page != 0) blank(page * kPage + 257, 3);  // tag date
    }
    return bytes;
}

TEST(TableToolSample, SameSeedMakesSameFilesOfDistinctSoundStations) {
    ScratchDirectory dir;
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    fs::create_directory(dir / "c");
    ASSERT_EQ(run_tool({"sample", dir / "a/sp.dbf", "--count", "3000", "--seed", "4"}).exit_code,
              0);
    ASSERT_EQ(run_tool({"sample", dir / "b/sp.dbf", "--count", "3000", "--seed", "4"}).exit_code,
              0);
    ASSERT_EQ(run_tool({"sample", dir / "c/sp.dbf", "--count", "3000", "--seed", "5"}).exit_code,
              0);

    // Byte for byte, dates included: a seeded run writes a fixed date.
    EXPECT_TRUE(read_file(dir / "a/sp.dbf") == read_file(dir / "b/sp.dbf"));
    EXPECT_TRUE(read_file(dir / "a/SP.MDX") == read_file(dir / "b/SP.MDX"));
    EXPECT_NE(read_file(dir / "a/sp.dbf"), read_file(dir / "c/sp.dbf"));

    auto check = run_tool({"check", dir / "a/sp.dbf"});
    EXPECT_EQ(check.exit_code, 0) << check.out;
    auto exported = run_tool({"export", dir / "a/sp.dbf"}).out;
    // 3001 lines: the header and 3000 stations.
    EXPECT_EQ(count_lines(exported), 3001u);
    // Distinct and in callsign order: every callsign is greater than the one before.
    std::string previous;
    // Skips the header and takes each callsign up to its row's first comma; EXPECT_LT compares
    // bytes, so a strict rise proves the callsigns are distinct and ordered.
    std::size_t start = exported.find('\n') + 1;
    while (start < exported.size()) {
        std::string callsign = exported.substr(start, exported.find(',', start) - start);
        EXPECT_LT(previous, callsign);
        previous = callsign;
        start = exported.find('\n', start) + 1;
    }

    // sample onto an existing table must exit 2 and leave its 3000 stations untouched.
    auto again = run_tool({"sample", dir / "a/sp.dbf", "--count", "10", "--seed", "4"});
    EXPECT_EQ(again.exit_code, 2);
    EXPECT_EQ(count_lines(run_tool({"export", dir / "a/sp.dbf"}).out), 3001u);
}

// Rebuilds the shipped sample, 2000 stations from seed 1 plus sample/extra.csv, and compares it
// with sample/stacje with the dates blanked, since import writes today's date; ETERSPIS_SOURCE_DIR
// comes from the build.
TEST(TableToolSample, BundledSampleIsWhatTheGeneratorMakes) {
    const fs::path source = ETERSPIS_SOURCE_DIR;
    ScratchDirectory dir;
    auto dbf = dir / "sp.dbf";
    ASSERT_EQ(run_tool({"sample", dbf, "--count", "2000", "--seed", "1"}).exit_code, 0);
    auto extra = run_tool({"import", dbf, source / "sample/extra.csv"});
    ASSERT_EQ(extra.exit_code, 0) << extra.err;
    EXPECT_TRUE(without_dates(read_file(dbf), false) ==
                without_dates(read_file(source / "sample/stacje/sp.dbf"), false));
    EXPECT_TRUE(without_dates(read_file(dir / "SP.MDX"), true) ==
                without_dates(read_file(source / "sample/stacje/SP.MDX"), true));
}

}  // namespace
}  // namespace tools::testing

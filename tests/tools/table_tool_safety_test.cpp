// The tool against hostile or damaged input: files other programs or other users left, CSV
// files from anywhere, and tables whose index has lost stations.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "engine/locks.h"
#include "tool_runner.h"
#include "tools/commands.h"

namespace tools::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

const std::string kHeader = "ZNAK,ADRES,IMIE,LOK,WOJ\n";
const std::string kRow1 = "SP1A,ul. Prosta 1,Jan,JO90AA,MLP\n";
const std::string kRow2 = "SP2B,,Ewa,,POM\n";
const std::string kRow3 = "SP3C,ul. Krzywa 3,Ola,JO82KK,WLK\n";

// Three stations, SP1A, SP2B and SP3C, records 1 to 3, made with the tool.
struct ThreeStations {
    ScratchDirectory dir;
    fs::path dbf = dir / "sp.dbf";
    fs::path mdx = dir / "SP.MDX";
    fs::path csv = dir / "more.csv";

    ThreeStations() {
        write_file(dir / "three.csv", kHeader + kRow1 + kRow2 + kRow3);
        EXPECT_EQ(run_tool({"create", dbf}).exit_code, 0);
        EXPECT_EQ(run_tool({"import", dbf, dir / "three.csv"}).exit_code, 0);
    }

    // Changes the table file as another program would, without touching the index.
    template <typename Change>
    void change_table(Change change) {
        std::string bytes = read_file(dbf);
        change(bytes);
        write_file(dbf, bytes);
    }
};

std::size_t record_offset(const std::string& dbf, std::uint32_t recno) {
    return u16_at(dbf, 8) + std::size_t{recno - 1} * u16_at(dbf, 10);
}

// Puts `callsign` into record `recno`'s ZNAK field (11 bytes after the deletion flag).
void set_callsign(std::string& dbf, std::uint32_t recno, const std::string& callsign) {
    std::string field = callsign;
    field.resize(11, ' ');
    dbf.replace(record_offset(dbf, recno) + 1, 11, field);
}

// Appends a copy of the last record under another callsign, counted in the header, as a
// program that died before it indexed the record leaves it.
void append_unindexed(std::string& dbf, const std::string& callsign) {
    const std::uint32_t count = u32_at(dbf, 4);
    const std::size_t end = record_offset(dbf, count + 1);
    dbf.insert(end, dbf.substr(record_offset(dbf, count), u16_at(dbf, 10)));
    put_u32(dbf, 4, count + 1);
    set_callsign(dbf, count + 1, callsign);
}

// True when the text holds nothing a terminal acts on: no control character but line ends,
// no C1 control.
bool safe_for_a_terminal(const std::string& text) {
    // Marks that reorder what follows them: U+061C, U+200E, U+200F, U+2028-U+202E,
    // U+2066-U+2069 in UTF-8.
    for (const char* mark : {"\u061C", "\u200E", "\u200F", "\u2028", "\u2029", "\u202A", "\u202B",
                             "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069"})
        if (text.find(mark) != std::string::npos) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

TEST(TableToolExport, WritesLiveStationsTheIndexLostAfterTheOthersAndNamesThem) {
    struct Case {
        const char* what;
        void (*damage)(std::string& dbf);
        std::string out;
        std::string named;
    };
    const Case cases[] = {
        {"appended without its key", [](std::string& dbf) { append_unindexed(dbf, "SP0NEW"); },
         kHeader + kRow1 + kRow2 + kRow3 + "SP0NEW,ul. Krzywa 3,Ola,JO82KK,WLK\n",
         "record 4 (SP0NEW) is missing from the index"},
        {"renamed without its key", [](std::string& dbf) { set_callsign(dbf, 2, "SP9ZZZ"); },
         kHeader + kRow1 + kRow3 + "SP9ZZZ,,Ewa,,POM\n",
         "record 2 (SP9ZZZ) is missing from the index"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeStations t;
        auto sound = run_tool({"export", t.dbf});
        EXPECT_EQ(sound.exit_code, 0);
        EXPECT_EQ(sound.out, kHeader + kRow1 + kRow2 + kRow3);
        EXPECT_EQ(sound.err, "");

        t.change_table(c.damage);
        auto run = run_tool({"export", t.dbf});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.err_has("export: " + c.named)) << run.err;
        EXPECT_TRUE(run.err_has("export: 1 live station was missing from the index")) << run.err;
        EXPECT_EQ(run.err_lines().size(), 2u) << run.err;
    }
}

TEST(TableToolExport, RecordsPastTheCountAreNotWrittenButTold) {
    ThreeStations t;
    // An append cut short before it counted its record.
    t.change_table([](std::string& dbf) { put_u32(dbf, 4, 2); });
    auto run = run_tool({"export", t.dbf});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, kHeader + kRow1 + kRow2);
    ASSERT_EQ(run.err_lines().size(), 1u) << run.err;
    EXPECT_EQ(run.err_lines()[0].rfind("export: 1 whole record lies past the record count and "
                                       "was not written: an append was cut short; "
                                       "eterspis-table reindex ",
                                       0),
              0u)
        << run.err;
}

// Another program adding a station counts its record before its key is in the index. An
// export meanwhile (it takes no lock) writes the station but does not call it lost.
TEST(TableToolExport, StationsAnotherProgramIsAddingAreWrittenButNotCalledLost) {
    ThreeStations t;
    t.change_table([](std::string& dbf) { append_unindexed(dbf, "SP0NEW"); });
    engine::File writer(t.dbf, engine::File::Mode::ReadWrite);
    engine::locks::ByteLock append;
    ASSERT_TRUE(
        append.acquire(writer.fd(), engine::locks::kAppend, engine::locks::Patience::Short));

    auto run = run_tool({"export", t.dbf});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, kHeader + kRow1 + kRow2 + kRow3 + "SP0NEW,ul. Krzywa 3,Ola,JO82KK,WLK\n");
    ASSERT_EQ(run.err_lines().size(), 1u) << run.err;
    EXPECT_TRUE(
        run.err_has("export: 1 station did not match the index while another program "
                    "wrote the table"))
        << run.err;

    // Once the other program is gone, the same state is a lost station.
    append.release();
    EXPECT_EQ(run_tool({"export", t.dbf}).exit_code, 1);
}

// An export is the backup of a user who may not rebuild the index: when the index cannot be
// used, or the table file is cut short, the stations it holds still go out (in record order
// where the index fails), each once, with a word why, and the export does not end in success.
TEST(TableToolExport, BacksUpInRecordOrderWhenTheIndexCannotBeUsed) {
    struct Case {
        const char* what;
        void (*damage)(const fs::path& dbf, const fs::path& mdx);
        std::size_t rows;  // stations the export can give
        const char* said;
    };
    const Case cases[] = {
        {"an index leading in a loop",
         [](const fs::path&, const fs::path& mdx) {
             std::string bytes = read_file(mdx);
             const std::size_t tag_header = u32_at(bytes, kFirstTagEntry) * kPage;
             const std::uint32_t root = u32_at(bytes, tag_header);
             const std::size_t item = u16_at(bytes, tag_header + 18);
             // The root's second child is the root itself.
             put_u32(bytes, root * kPage + 8 + item, root);
             write_file(mdx, bytes);
         },
         2000, "in record order"},
        {"a missing index", [](const fs::path&, const fs::path& mdx) { fs::remove(mdx); }, 2000,
         "The production index file is missing; the stations are written in record order"},
        {"an unreadable index",
         [](const fs::path&, const fs::path& mdx) { write_file(mdx, std::string(700, 'x')); }, 2000,
         "; the stations are written in record order"},
        {"a table file cut short",
         [](const fs::path& dbf, const fs::path&) {
             std::string bytes = read_file(dbf);
             bytes.resize(u16_at(bytes, 8) + 1500 * std::size_t{u16_at(bytes, 10)});
             write_file(dbf, bytes);
         },
         1500, "500 counted records could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        const fs::path dbf = dir / "sp.dbf", mdx = dir / "SP.MDX";
        ASSERT_EQ(run_tool({"sample", dbf, "--count", "2000", "--seed", "3"}).exit_code, 0);
        c.damage(dbf, mdx);
        auto run = run_tool({"export", dbf});
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_TRUE(run.err_has(c.said)) << run.err;
        std::vector<std::string> lines;
        std::istringstream out(run.out);
        for (std::string line; std::getline(out, line);) lines.push_back(line);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "ZNAK,ADRES,IMIE,LOK,WOJ");
        std::sort(lines.begin() + 1, lines.end());
        EXPECT_EQ(std::unique(lines.begin() + 1, lines.end()), lines.end());
        EXPECT_EQ(lines.size(), c.rows + 1);
    }
}

TEST(TableToolExport, NamesAThousandLostStationsAndCountsTheRest) {
    ThreeStations t;
    t.change_table([](std::string& dbf) {
        for (int i = 0; i < 1002; ++i) append_unindexed(dbf, "SQ" + std::to_string(i));
    });
    auto run = run_tool({"export", t.dbf});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1 + 3 + 1002);
    ASSERT_EQ(run.err_lines().size(), 1001u);
    EXPECT_EQ(run.err_lines()[999],
              "export: record 1003 (SQ999) is missing from the index; "
              "written after the indexed stations");
    EXPECT_EQ(run.err_lines().back().rfind("export: 1002 live stations were missing from the "
                                           "index and written at the end (the first 1000 are "
                                           "named above)",
                                           0),
              0u)
        << run.err_lines().back();
}

TEST(TableToolExport, SpreadsheetOptionMakesFormulaCellsText) {
    ThreeStations t;
    write_file(t.csv, kHeader + "SP4D,\"=HYPERLINK(\"\"http://x\"\")\",@SUM(1),-12,+48\n");
    ASSERT_EQ(run_tool({"import", t.dbf, t.csv}).exit_code, 0);
    const std::string exact = "SP4D,\"=HYPERLINK(\"\"http://x\"\")\",@SUM(1),-12,+48\n";
    const std::string text = "SP4D,\"'=HYPERLINK(\"\"http://x\"\")\",'@SUM(1),'-12,'+48\n";

    auto plain = run_tool({"export", t.dbf});
    EXPECT_EQ(plain.out, kHeader + kRow1 + kRow2 + kRow3 + exact);
    auto spreadsheet = run_tool({"export", t.dbf, "--spreadsheet"});
    EXPECT_EQ(spreadsheet.exit_code, 0);
    EXPECT_EQ(spreadsheet.out, kHeader + kRow1 + kRow2 + kRow3 + text);
    EXPECT_NE(run_tool({"export", "--help"}).out.find("--spreadsheet"), std::string::npos);
}

// Other dBASE programs store control characters, and a field pasted in the window may hold one:
// export writes them as they are (quoting a cell that breaks a line), import takes them back,
// so every station a table holds survives a round trip. Messages show them escaped.
TEST(TableToolImport, KeepsControlCharactersSoEveryStationSurvivesARoundTrip) {
    ThreeStations t;
    const std::string rows = std::string("SP5DEL,,,JO\x7F,\n") +  // in tag order
                             "SP5ESC,,\x1B[2J,,\n" + "SP5LF,\"ul.\nProsta\r\n5\",,,\n" +
                             std::string("SP5NUL,a\0b,,,\n", 14) + "SP5TAB\t,a\tb,,,\n";
    write_file(t.csv, kHeader + rows);
    auto run = run_tool({"import", t.dbf, t.csv});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err_lines().back(), "import: 5 stations added, 0 rows rejected, 0 texts cut");
    const auto exported = run_tool({"export", t.dbf});
    EXPECT_EQ(exported.exit_code, 0) << exported.err;
    EXPECT_EQ(exported.out, kHeader + kRow1 + kRow2 + kRow3 + rows);

    // Back into a new table: the same export.
    write_file(t.csv, exported.out);
    const fs::path copy = t.dir / "copy.dbf";
    ASSERT_EQ(run_tool({"create", copy}).exit_code, 0);
    EXPECT_EQ(run_tool({"import", copy, t.csv}).exit_code, 0);
    EXPECT_EQ(run_tool({"export", copy}).out, exported.out);

    // A message naming such a station names it escaped.
    write_file(t.csv, kHeader + "SP5TAB\t,again,,,\n");
    auto again = run_tool({"import", t.dbf, t.csv});
    EXPECT_TRUE(again.err_has("rejected: duplicate callsign \"SP5TAB\\t\"")) << again.err;
    EXPECT_TRUE(safe_for_a_terminal(again.err)) << again.err;
}

TEST(TableToolImport, EndlessOrOverlongInputStopsWithAClearErrorInLittleMemory) {
    struct Case {
        const char* what;
        std::string csv;  // empty: /dev/zero
        std::string error;
    };
    const std::string lines_after_quote = [] {
        std::string text;
        for (int i = 0; i < 10000; ++i) text += "SP" + std::to_string(i) + ",,,,\n";
        return text;
    }();
    const Case cases[] = {
        {"endless zero bytes on standard input", "",
         ":1: row longer than 65536 bytes; the file is not a list"},
        {"a row of commas", kHeader + "SP6A,,,,\n" + std::string(20'000'000, ',') + "\n",
         ":3: row longer than 65536 bytes"},
        {"a stray quote in a large file", kHeader + "SP6A,,,,\n\"SP6B,,,,\n" + lines_after_quote,
         ":3: row longer than 65536 bytes (lines 3 to "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeStations t;
        fs::path input = "-";
        if (!c.csv.empty()) write_file(input = t.csv, c.csv);
        // Far less memory than the input would take if it were kept.
        auto run = run_tool({"import", t.dbf, input}, t.dir.path(), false, 16, "/dev/zero");
        EXPECT_EQ(run.exit_code, 2);
        ASSERT_FALSE(run.err_lines().empty());
        const std::string shown = c.csv.empty() ? "(standard input)" : input.string();
        EXPECT_EQ(run.err_lines().back().rfind("eterspis-table import: " + shown, 0), 0u)
            << run.err;
        EXPECT_NE(run.err_lines().back().find(c.error), std::string::npos) << run.err;
        // What came before the bad row went in.
        const bool one_good_row = !c.csv.empty();
        EXPECT_EQ(run_tool({"export", t.dbf}).out,
                  kHeader + kRow1 + kRow2 + kRow3 + (one_good_row ? "SP6A,,,,\n" : ""));
    }
}

// A pipe that nobody writes to would hold the import for ever at its opening, and a device may
// do anything when opened: a CSV given by name must be a regular file, and anything else is
// refused without being opened. Standard input ("-") is read whatever it is.
TEST(TableToolImport, ReadsOnlyARegularFileOrStandardInput) {
    ThreeStations t;
    const fs::path pipe = t.dir / "stations.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, pipe.c_str(), IN_OPEN), 0);
    // Another user's program that writes stations into the pipe once it is opened.
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        const std::string rows = kHeader + "SP7P,,,,\n";
        ::_exit(fd >= 0 && ::write(fd, rows.data(), rows.size()) > 0 ? 0 : 1);
    }
    fs::create_symlink(pipe, t.dir / "link.csv");
    for (const fs::path& name : {pipe, t.dir / "link.csv", fs::path("/dev/zero")}) {
        SCOPED_TRACE(name);
        auto run = run_tool({"import", t.dbf, name});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(run.err_has("cannot read " + name.string() + ": it is not a regular file"))
            << run.err;
    }
    char events[256];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the pipe was opened";
    ::close(watch);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);

    write_file(t.csv, kHeader + "SP8S,,,,\n");
    const auto from_input = run_tool({"import", t.dbf, "-"}, t.dir.path(), false, 0, t.csv);
    EXPECT_EQ(from_input.exit_code, 0) << from_input.err;
    EXPECT_EQ(run_tool({"export", t.dbf}).out, kHeader + kRow1 + kRow2 + kRow3 + "SP8S,,,,\n");
}

// Another user of a shared folder turns the shared index into a link to the victim's own index
// (the launcher puts it at a path anyone can guess). The victim's import into the shared table
// must not write the victim's own index: the link is not followed, and the import says why.
TEST(TableToolImport, NeverWritesThroughALinkAnotherUserPlantedInASharedFolder) {
    constexpr uid_t kAttacker = 4321;
    ThreeStations own;  // the victim's own table
    const std::string own_index = read_file(own.mdx);
    ScratchDirectory shared;  // anyone may write here
    ASSERT_EQ(run_tool({"create", shared / "sp.dbf"}).exit_code, 0);
    fs::remove(shared / "SP.MDX");
    fs::create_symlink(own.mdx, shared / "SP.MDX");
    ASSERT_EQ(::lchown((shared / "SP.MDX").c_str(), kAttacker, kAttacker), 0);
    write_file(shared / "new.csv", kHeader + "SP9NEW,,,,\n");

    const auto run = run_tool({"import", shared / "sp.dbf", shared / "new.csv"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(
        run.err_has("A link another user made in a folder others may write is not "
                    "followed."))
        << run.err;
    EXPECT_TRUE(read_file(own.mdx) == own_index) << "the victim's own index was written";
    EXPECT_EQ(run_tool({"export", own.dbf}).out, kHeader + kRow1 + kRow2 + kRow3);
}

TEST(TableToolImport, ReportsTheLinesAStrayQuoteSwallowed) {
    struct Case {
        const char* what;
        std::string rows;
        std::string said;
    };
    const Case cases[] = {
        {"never closed", "\"SP7B,,,,\nSP7C,,,,\nSP7D,,,,\n",
         "the quote that opens a cell on line 3 is not closed: lines 3 to 6, the end of the file, "
         "were read as one cell"},
        {"closed further down", "SP7B,\"x\nSP7C,,,,\nSP7D\",,,\n",
         "quoted ADRES takes in a line that reads as a row of its own (the row takes in lines 3 to "
         "5)"},
        {"closed and followed by text", "SP7B,\"x\nSP7C,,,,\nSP7D\"y,,,\n",
         "text after the closing quote of a cell (the row takes in lines 3 to 5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeStations t;
        write_file(t.csv, kHeader + "SP7A,,,,\n" + c.rows + "SP7E,,,,\n");
        auto run = run_tool({"import", t.dbf, t.csv});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.err_has(t.csv.string() + ":3: rejected: " + c.said)) << run.err;
    }
}

TEST(TableToolWrites, RefuseATableWhoseIndexTheyCouldNotKeep) {
    struct Damage {
        const char* what;
        void (*apply)(const fs::path& mdx);
    };
    const Damage damages[] = {
        {"index file missing", [](const fs::path& mdx) { fs::remove(mdx); }},
        {"index without tags",
         [](const fs::path& mdx) {
             std::string bytes = read_file(mdx);
             bytes[28] = bytes[29] = 0;
             write_file(mdx, bytes);
         }},
        {"tag of another name",
         [](const fs::path& mdx) {
             std::string bytes = read_file(mdx);
             bytes.replace(kFirstTagEntry + 4, 4, "ZNAX");
             write_file(mdx, bytes);
         }},
        {"descending ZNAK tag",
         [](const fs::path& mdx) {
             std::string bytes = read_file(mdx);
             bytes[u32_at(bytes, kFirstTagEntry) * kPage + 8] |= 0x08;
             write_file(mdx, bytes);
         }},
    };
    for (const auto& damage : damages) {
        for (const Args& command : {Args{"import", "more.csv"}, Args{"delete", "1"}}) {
            SCOPED_TRACE(std::string(damage.what) + ", " + command[0]);
            ThreeStations t;
            write_file(t.csv, kHeader + "SP8A,,,,\n");
            damage.apply(t.mdx);
            const std::string before = read_file(t.dbf);
            auto run = run_tool({command[0], t.dbf, command[1]}, t.dir.path());
            EXPECT_EQ(run.exit_code, 2);
            EXPECT_EQ(run.err, "eterspis-table " + command[0] + ": " + t.dbf.string() +
                                   ": Index does not exist. Index: ZNAK\n");
            EXPECT_EQ(read_file(t.dbf), before);
        }
    }
}

TEST(TableToolWrites, RefuseAReadOnlyTableWithTheEnginesReason) {
    struct Case {
        const char* what;
        bool index_writable;
        std::string reason;
    };
    const Case cases[] = {
        {"table file read-only", true, "The table file may only be read."},
        {"index file read-only", false, "The index file may only be read."},
    };
    for (const auto& c : cases) {
        for (const Args& command : {Args{"import", "more.csv"}, Args{"delete", "1"}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + command[0]);
            ThreeStations t;
            write_file(t.csv, kHeader + "SP8A,,,,\n");
            // Run as another user, whom the permissions bind (they do not bind root).
            const auto readable = fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read;
            fs::permissions(t.dbf, c.index_writable ? readable : fs::perms::all);
            fs::permissions(t.mdx, c.index_writable ? fs::perms::all : readable);
            fs::permissions(t.csv, fs::perms::all);
            const std::string before = read_file(t.dbf);
            auto run = run_tool({command[0], t.dbf, command[1]}, t.dir.path(), true);
            EXPECT_EQ(run.exit_code, 2);
            EXPECT_EQ(run.err, "eterspis-table " + command[0] + ": Table is read only. " +
                                   c.reason + " Table: " + t.dbf.string() + "\n");
            EXPECT_EQ(read_file(t.dbf), before);
        }
    }
}

TEST(TableToolDelete, DeletesOneRecordSoADuplicateCallsignCanBeSettled) {
    ThreeStations t;
    // Another program renamed SP2B to SP1A: two live stations with one callsign, which check
    // finds and reindex cannot settle.
    t.change_table([](std::string& dbf) { set_callsign(dbf, 2, "SP1A"); });
    run_tool({"reindex", t.dbf});
    EXPECT_EQ(run_tool({"check", t.dbf}).exit_code, 1);

    auto run = run_tool({"delete", t.dbf, "2"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "deleted record 2 (SP1A)\n");
    EXPECT_EQ(run.err, "");
    auto check = run_tool({"check", t.dbf});
    EXPECT_EQ(check.exit_code, 0) << check.out;
    EXPECT_EQ(run_tool({"export", t.dbf}).out, kHeader + kRow1 + kRow3);
    EXPECT_EQ(run_tool({"find", t.dbf, "sp1a"}).out, kRow1);

    auto again = run_tool({"delete", t.dbf, "2"});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "delete: record 2 (SP1A) was already deleted\n");

    const std::string before = read_file(t.dbf);
    for (const char* recno : {"0", "4", "two", "-1"}) {
        auto bad = run_tool({"delete", t.dbf, recno});
        EXPECT_EQ(bad.exit_code, 2) << recno;
        EXPECT_EQ(bad.err_lines().size(), 1u) << bad.err;
    }
    EXPECT_EQ(read_file(t.dbf), before);
}

TEST(TableToolOutput, EscapesControlCharactersInWhatItPrintsForAPerson) {
    ThreeStations t;
    // Another user's program stored an escape sequence in a callsign.
    t.change_table([](std::string& dbf) { set_callsign(dbf, 1, "\x1B[2J"); });
    write_file(t.csv, "ZNAK,\x1B]0;owned\x07\nSP9A,x\n");
    const fs::path c1_csv = t.dir / "c1\x1B[2J.csv";
    write_file(c1_csv,
               "ZNAK,ADRES\nSP9B,\xC2\x9B"
               "2J\n");

    // A file name and a cell that turn the rest of the line round.
    const fs::path bidi_csv = t.dir / "bidi\u2067.csv";
    write_file(bidi_csv, "ZNAK,ADRES\nSP9C,a\u200Fb\nSP9D,\u2066x\u061C\n");

    struct Case {
        Args args;
        const char* shown;  // an escaped text the output must hold
    };
    const Case cases[] = {
        {{"check", t.dbf}, "\\x1B[2J"},
        {{"import", t.dbf, bidi_csv}, "bidi\\u2067.csv:2: rejected: character \"\\u200F\""},
        {{"import", t.dbf, bidi_csv}, "bidi\\u2067.csv:3: rejected: character \"\\u2066\""},
        {{"import", t.dbf, t.csv}, "unknown column \"\\x1B]0;owned\\x07\""},
        {{"import", t.dbf, c1_csv}, "c1\\x1B[2J.csv:2: rejected: character \"\\u009B\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        auto run = run_tool(c.args);
        EXPECT_TRUE(safe_for_a_terminal(run.out)) << run.out;
        EXPECT_TRUE(safe_for_a_terminal(run.err)) << run.err;
        EXPECT_NE((run.out + run.err).find(c.shown), std::string::npos) << run.out << run.err;
    }

    // Results on a terminal are escaped; into a file or a pipe they stay exact.
    ASSERT_EQ(run_tool({"reindex", t.dbf}).exit_code, 0);
    for (const bool terminal : {false, true}) {
        for (const Args& args : {Args{"export", t.dbf}, Args{"find", t.dbf, "\x1B[2J"}}) {
            SCOPED_TRACE(args[0] + (terminal ? " on a terminal" : " into a file"));
            std::ostringstream out, err;
            Console console{out, err, false, terminal};
            EXPECT_EQ(tools::run_tool(args, console), 0) << err.str();
            EXPECT_EQ(safe_for_a_terminal(out.str()), terminal) << out.str();
            EXPECT_NE(out.str().find(terminal ? "\\x1B[2J,ul. Prosta 1" : "\x1B[2J,ul. Prosta 1"),
                      std::string::npos)
                << out.str();
        }
    }
}

}  // namespace
}  // namespace tools::testing

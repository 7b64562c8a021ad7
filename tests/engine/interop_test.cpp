// Files this engine writes are read by an independent dBASE reader (Perl XBase): it walks the
// MDX tag in the same order and finds the same records, after inserts, key updates and
// deletes that grew the tree to several levels.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <map>
#include <random>
#include <sstream>

#include "engine/codepage1250.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

struct PerlRun {
    int exit_code;
    std::string output;
};

PerlRun run_perl_reader(const std::filesystem::path& dbf, const std::filesystem::path& mdx) {
    const std::string script =
        std::string(ETERSPIS_SOURCE_DIR) + "/tests/engine/read_with_xbase.pl";
    const std::string command =
        "perl '" + script + "' '" + dbf.string() + "' '" + mdx.string() + "' ZNAK";
    PerlRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Compares what Perl XBase reads through the MDX tag ZNAK with this engine's cursor.
void expect_perl_reads_the_same(Table& table, size_t live_records) {
    const PerlRun perl = run_perl_reader(table.path(), *table.index_path());
    // 3: no XBase module, 127: no perl at all (scripts/install-deps installs libdbd-xbase-perl).
    ASSERT_EQ(perl.exit_code, 0) << perl.output;

    // Our cursor's view, in the reader's format (text in code page bytes, as Perl gives it).
    std::ostringstream ours;
    IndexCursor cursor = table.cursor(*table.find_tag("ZNAK"));
    for (bool more = cursor.first(); more; more = cursor.next()) {
        const Record r = table.read(cursor.entry().recno);
        ours << cursor.entry().recno << '\t' << cursor.entry().key_bytes;
        for (size_t f = 0; f < r.fields().size(); ++f)
            ours << '\t' << rtrim(std::string(r.raw_field(f)));
        ours << '\n';
    }
    const auto theirs = lines_of(perl.output);
    const auto mine = lines_of(ours.str());
    EXPECT_EQ(theirs.size(), live_records);
    ASSERT_EQ(theirs.size(), mine.size());
    for (size_t i = 0; i < mine.size(); ++i)
        ASSERT_EQ(theirs[i], mine[i]) << "first difference at line " << i + 1;
}

TEST(Interoperability, PerlXBaseWalksOurIndexInTheSameOrder) {
    testing::ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {});
    Table table = Table::open(path);
    std::mt19937 rng(7);
    std::map<std::string, uint32_t> callsigns;  // live callsign -> record
    auto callsign = [&] {
        std::string s = std::string(rng() % 2 ? "SP" : "SQ") + char('0' + rng() % 10);
        for (int i = 0; i < 3; ++i) s += char('A' + rng() % 26);
        if (rng() % 10 == 0) s += "/P";
        if (rng() % 15 == 0) s = "sp" + s.substr(2) + "ł";  // lower case, a Polish letter
        return s;
    };
    while (callsigns.size() < 3500) {
        const std::string c = callsign();
        if (callsigns.count(c)) continue;
        callsigns[c] = table.append(testing::station(table, c));
    }
    // Change some keys and delete some records, so the tree has split, shrunk and reused.
    for (int i = 0; i < 600; ++i) {
        auto it = std::next(callsigns.begin(), static_cast<long>(rng() % callsigns.size()));
        const uint32_t recno = it->second;
        if (i % 2 == 0) {
            table.remove(recno);
            callsigns.erase(it);
        } else {
            const std::string c = callsign();
            if (callsigns.count(c)) continue;
            table.update(recno, table.read(recno), testing::station(table, c));
            callsigns.erase(it);
            callsigns[c] = recno;
        }
    }
    ASSERT_GE(testing::index_shape(dir / "stacje/SP.MDX").height, 3u);

    expect_perl_reads_the_same(table, callsigns.size());
}

TEST(Interoperability, PerlXBaseReadsBulkBuiltAndRebuiltIndexes) {
    testing::ScratchFolder dir;
    const auto path = dir / "sp.dbf";
    {
        BulkLoader loader(path, testing::station_fields(), TagSpec{"ZNAK", "ZNAK", true});
        for (int i = 0; i < 5000; ++i) {
            Record r = loader.blank_record();
            r.set(0, "SQ" + std::to_string(i * 7919 % 100000));
            r.set(2, "Zbigniew");
            loader.add(r);
        }
        loader.finish();
    }
    {
        Table table = Table::open(path);
        expect_perl_reads_the_same(table, 5000);
        for (uint32_t recno = 1; recno <= 5000; recno += 3) table.remove(recno);
    }
    reindex(path);
    Table table = Table::open(path);
    expect_perl_reads_the_same(table, 5000 - 1667);
}

}  // namespace
}  // namespace engine

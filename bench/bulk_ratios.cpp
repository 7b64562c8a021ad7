// The table tool's bulk work on a large table against its yardsticks, in one run: import,
// export, check and reindex against making the table (sample), and the search for a callsign
// no station has against a plain scan of the same callsigns held side by side in memory. Every
// command runs as a whole process, as a user runs it; each figure is the median of the runs,
// each ratio the median of the ratios within one run (so a machine that changes speed between
// runs does not skew them).
//
// usage: eterspis-bulk-ratios [--count N] [--runs R] [--tool PATH]
//        (default 1000000 stations, 5 runs, the eterspis-table of this build; another build's
//        tool gives the figures to compare with)
//
// Each command's peak resident memory is printed too: the tool's memory must not follow the
// table's size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/codepage1250.h"
#include "engine/folded_match.h"
#include "engine/table.h"
#include "process_run.h"

namespace {

namespace fs = std::filesystem;

// A callsign no generated station has (the generator gives at most four letters after the
// digit), shaped like the others.
constexpr const char* kMissing = "SP0ABSENT";
constexpr int kFindsPerRun = 21;
constexpr int kScansPerRun = 21;

std::string tool_path = ETERSPIS_TABLE_TOOL;

bench::ProcessRun tool(std::vector<std::string> args, const fs::path& output = {}) {
    args.insert(args.begin(), tool_path);
    bench::ProcessRun run = bench::run_process(args, output);
    // find ends with 1 when nothing is found, which is what it is asked.
    if (run.exit_code != 0 && !(args[1] == "find" && run.exit_code == 1))
        throw std::runtime_error("eterspis-table " + args[1] + " ended with " +
                                 std::to_string(run.exit_code));
    return run;
}

// Every callsign of the table as the index holds it, side by side at a fixed width.
struct Callsigns {
    std::string keys;
    size_t width = 0;
    size_t count = 0;
};

Callsigns load_callsigns(const fs::path& dbf) {
    engine::Table table = engine::Table::open(dbf);
    const engine::TagHandle tag = *table.find_tag("ZNAK");
    Callsigns out;
    out.width = tag.key_length;
    out.keys.reserve(size_t{table.record_count()} * out.width);
    table.scan_tag(tag, [&](uint32_t, const engine::Record& record) {
        out.keys += table.key_of(tag, record);
        ++out.count;
        return true;
    });
    return out;
}

// The yardstick of the search: the same comparison (letter case folded by the code page) over
// the callsigns already in memory, with nothing else to do.
double scan_ms(const Callsigns& callsigns) {
    const engine::FoldedMatch matches(engine::cp1250::from_utf8(kMissing).bytes, callsigns.width);
    const auto start = std::chrono::steady_clock::now();
    const char* key = callsigns.keys.data();
    size_t found = 0;
    for (size_t i = 0; i < callsigns.count; ++i, key += callsigns.width) found += matches(key);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (found != 0) throw std::runtime_error(std::string(kMissing) + " is in the table");
    return ms;
}

struct Options {
    unsigned long count = 1'000'000;
    int runs = 5;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--count")
            options.count = std::stoul(argv[i + 1]);
        else if (name == "--runs")
            options.runs = std::max(1, std::stoi(argv[i + 1]));
        else if (name == "--tool")
            tool_path = argv[i + 1];
        else
            throw std::runtime_error(
                "usage: eterspis-bulk-ratios [--count N] [--runs R] [--tool PATH]");
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options = parse(argc, argv);
    const fs::path root = fs::path(ETERSPIS_BENCH_DATA_DIR) / "bulk-ratios";
    const fs::path made = root / "sample/stacje/sp.dbf";
    const fs::path imported = root / "import/stacje/sp.dbf";
    const fs::path csv = root / "export.csv";
    const std::string count = std::to_string(options.count);

    std::map<std::string, std::vector<double>> ms;        // per command
    std::map<std::string, std::vector<double>> ratios;    // per command, one per run
    std::map<std::string, std::vector<double>> peak_mib;  // per command
    auto note_peak = [&](const std::string& name, const bench::ProcessRun& r) {
        peak_mib[name].push_back(r.peak_kib / 1024.0);
        return r;
    };
    double find_over_scan = 0;
    for (int run = 0; run < options.runs; ++run) {
        fs::remove_all(root);
        fs::create_directories(made.parent_path());
        fs::create_directories(imported.parent_path());
        const double sample =
            note_peak("sample", tool({"sample", made, "--count", count, "--seed", "1"})).wall_ms;
        ms["sample"].push_back(sample);
        auto against_sample = [&](const std::string& name, const bench::ProcessRun& r) {
            ms[name].push_back(r.wall_ms);
            ratios[name].push_back(r.wall_ms / sample);
            note_peak(name, r);
        };
        against_sample("export", tool({"export", made}, csv));
        tool({"create", imported});
        against_sample("import", tool({"import", imported, csv}));
        against_sample("check", tool({"check", made}));
        against_sample("reindex", tool({"reindex", made}));

        std::vector<double> finds, find_cpu, scans;
        for (int i = 0; i < kFindsPerRun; ++i) {
            const bench::ProcessRun find = note_peak("find", tool({"find", made, kMissing}));
            finds.push_back(find.wall_ms);
            find_cpu.push_back(find.cpu_ms);
        }
        const Callsigns callsigns = load_callsigns(made);
        for (int i = 0; i < kScansPerRun; ++i) scans.push_back(scan_ms(callsigns));
        ms["find"].push_back(bench::median(finds));
        ms["find cpu"].push_back(bench::median(find_cpu));
        ms["scan"].push_back(bench::median(scans));
        ratios["find"].push_back(bench::median(finds) / bench::median(scans));
        ratios["find cpu"].push_back(bench::median(find_cpu) / bench::median(scans));
    }
    fs::remove_all(root);
    find_over_scan = bench::median(ratios["find"]);

    std::printf("%s stations, %d runs; medians of the whole-process times (wall clock)\n",
                count.c_str(), options.runs);
    std::printf("  sample    %8.0f ms\n", bench::median(ms["sample"]));
    const char* const goals[][2] = {{"import", "goal <= 2x"},
                                    {"export", "goal <= 1x"},
                                    {"check", "goal <= 1x"},
                                    {"reindex", "goal <= 1x"}};
    for (const auto& [name, goal] : goals)
        std::printf("  %-8s  %8.0f ms  %5.2fx sample   (%s)\n", name, bench::median(ms[name]),
                    bench::median(ratios[name]), goal);
    std::printf("  find      %8.2f ms  %5.2fx the in-memory scan of %.2f ms   (goal <= 1x)\n",
                bench::median(ms["find"]), find_over_scan, bench::median(ms["scan"]));
    // On a busy machine a short process waits for a processor: its own time tells the work.
    std::printf("  find      %8.2f ms  %5.2fx, counting its processor time instead\n",
                bench::median(ms["find cpu"]), bench::median(ratios["find cpu"]));
    std::printf("peak resident memory, the largest of the runs (goal < 256 MiB; find < 64 MiB)\n");
    for (const char* name : {"sample", "import", "export", "check", "reindex", "find"}) {
        const auto& peaks = peak_mib[name];
        std::printf("  %-8s  %8.0f MiB\n", name, *std::max_element(peaks.begin(), peaks.end()));
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "eterspis-bulk-ratios: %s\n", e.what());
    return 1;
}

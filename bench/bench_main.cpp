// Runs the benchmarks and then prints how the search compares with its in-memory baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Keeps each benchmark's time while the console shows the results as usual.
class RememberingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;  // in each benchmark's own unit
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RememberingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"10000", "1000000"}) {
        auto locate = reporter.times.find(std::string("LocateMissing/") + size);
        auto scan = reporter.times.find(std::string("FoldedScanBaseline/") + size);
        if (locate == reporter.times.end() || scan == reporter.times.end() || scan->second <= 0) {
            continue;
        }
        std::printf("search that finds nothing, %s stations: %.1fx the in-memory scan\n", size,
                    locate->second / scan->second);
    }
    benchmark::Shutdown();
    return 0;
}

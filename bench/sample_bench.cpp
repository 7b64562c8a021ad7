// Making a sample table: `eterspis-table sample` must make 1,000,000 stations in seconds.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tests/support/scratch_folder.h"
#include "tools/sample_table.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

void WriteSampleTable(benchmark::State& state) {
    const test_support::ScratchFolder dir;  // on disk: writes cost what a disk costs
    for (auto _ : state) {
        tools::write_sample_table(dir / "sp.dbf", 1, state.range(0));
        state.PauseTiming();
        fs::remove(dir / "sp.dbf");
        fs::remove(dir / "SP.MDX");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(WriteSampleTable)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench

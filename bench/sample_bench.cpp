// Making a sample table: `eterspis-table sample` must make 1,000,000 stations in seconds.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/sample_table.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

void WriteSampleTable(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "eterspis-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    const fs::path dir = pattern;
    for (auto _ : state) {
        tools::write_sample_table(dir / "sp.dbf", 1, state.range(0));
        state.PauseTiming();
        fs::remove(dir / "sp.dbf");
        fs::remove(dir / "SP.MDX");
        state.ResumeTiming();
    }
    fs::remove_all(dir);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(WriteSampleTable)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench

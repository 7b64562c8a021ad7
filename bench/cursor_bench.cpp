// Cursor operations the window makes, on tables of 10,000 and 1,000,000 stations.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_tables.h"
#include "bound_cursor.h"

namespace bench {
namespace {

// Opening the table and filling the record window; should not depend on the table's size.
void OpenAndFillWindow(benchmark::State& state) {
    const auto dbf = cached_sample_table(state.range(0));
    for (auto _ : state) {
        auto cursor = std::make_unique<BoundCursor>(dbf);
        cursor->open();
        benchmark::DoNotOptimize(cursor->table.RowValue(kWindowRows - 1, 0));
        state.PauseTiming();
        cursor.reset();
        state.ResumeTiming();
    }
}

// One step forward with the window following; constant time whatever the size.
void NextStep(benchmark::State& state) {
    BoundCursor cursor(cached_sample_table(state.range(0)));
    cursor.open();
    for (auto _ : state) {
        cursor.table.Next();
        if (cursor.table.Eof()) {
            state.PauseTiming();
            cursor.table.First();
            state.ResumeTiming();
        }
    }
}

// One step back with the window following.
void PriorStep(benchmark::State& state) {
    BoundCursor cursor(cached_sample_table(state.range(0)));
    cursor.open();
    cursor.table.Last();
    for (auto _ : state) {
        cursor.table.Prior();
        if (cursor.table.Bof()) {
            state.PauseTiming();
            cursor.table.Last();
            state.ResumeTiming();
        }
    }
}

// Edit, change the callsign, Post: the record moves to its new place in callsign order. Costs
// the B-tree's depth (logarithmic) plus the file writes.
void PostChangedCallsign(benchmark::State& state) {
    TableCopy copy(cached_sample_table(state.range(0)));
    BoundCursor cursor(copy.dbf());
    cursor.open();
    // Names no generated callsign has, so the unique tag never refuses them.
    const char* const names[] = {"BENCH0", "BENCH1"};
    int turn = 0;
    for (auto _ : state) {
        cursor.table.Edit();
        cursor.table.FieldByName("ZNAK").SetAsString(names[turn]);
        cursor.table.Post();
        turn ^= 1;
    }
}

BENCHMARK(OpenAndFillWindow)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextStep)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(PriorStep)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(PostChangedCallsign)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench

// The case-insensitive search against the plainest in-memory scan of the same callsigns.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_tables.h"
#include "bound_cursor.h"
#include "engine/codepage1250.h"
#include "engine/table.h"

namespace bench {
namespace {

// A callsign no generated station has (the generator gives at most four letters after the
// digit): the search seeks each of its case forms the tag could hold, and a scan would read
// every callsign.
constexpr const char* kMissing = "SP0ABSENT";

void LocateMissing(benchmark::State& state) {
    BoundCursor cursor(cached_sample_table(state.range(0)));
    cursor.open();
    for (auto _ : state) {
        if (cursor.table.Locate("ZNAK", kMissing, station::loCaseInsensitive)) {
            state.SkipWithError("the missing callsign was found");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The callsigns in callsign order as the index holds them (code-page bytes, blank-padded).
std::vector<std::string> all_callsigns(const std::filesystem::path& dbf) {
    auto table = engine::Table::open(dbf);
    auto cursor = table.cursor(*table.find_tag("ZNAK"));
    std::vector<std::string> keys;
    for (bool more = cursor.first(); more; more = cursor.next()) {
        keys.push_back(cursor.entry().key_bytes);
    }
    return keys;
}

bool equal_folded(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (engine::cp1250::fold_table[static_cast<unsigned char>(a[i])] !=
            engine::cp1250::fold_table[static_cast<unsigned char>(b[i])]) {
            return false;
        }
    }
    return true;
}

// The baseline: every callsign already in memory, compared with the same folding.
void FoldedScanBaseline(benchmark::State& state) {
    const auto keys = all_callsigns(cached_sample_table(state.range(0)));
    std::string wanted = engine::cp1250::from_utf8(kMissing).bytes;
    wanted.resize(keys.empty() ? wanted.size() : keys.front().size(), ' ');
    for (auto _ : state) {
        bool found = false;
        for (const auto& key : keys) {
            if (equal_folded(key, wanted)) {
                found = true;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(LocateMissing)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(FoldedScanBaseline)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench

/*
 * Supplies benchmarks with sample tables: the first call for a count and seed writes the table
 * under the bench data folder, later calls reuse it, and TableCopy copies every file of a cached
 * table's folder into a scratch folder so writing benchmarks leave the cache untouched.
 */
#include "bench_tables.h"

#include <unistd.h>

#include <iostream>
#include <stdexcept>
#include <string>

#include "tools/sample_table.h"

namespace bench {
namespace fs = std::filesystem;

fs::path cached_sample_table(std::uint64_t count, std::uint64_t seed) {
    const fs::path root = ETERSPIS_BENCH_DATA_DIR;
    // Count 10000 and seed 1 give sp-10000-seed1.
    const std::string name = "sp-" + std::to_string(count) + "-seed" + std::to_string(seed);
    const fs::path dir = root / name;
    if (fs::exists(dir / "stacje" / "sp.dbf")) return dir / "stacje" / "sp.dbf";

    // Made aside and renamed into place, so an interrupted run leaves no half table behind.
    const fs::path partial = root / (name + ".partial-" + std::to_string(getpid()));
    // Clears leftovers of an earlier run that had the same process id.
    fs::remove_all(partial);
    fs::create_directories(partial / "stacje");
    std::cerr << "making " << dir.string() << "\n";
    tools::write_sample_table(partial / "stacje" / "sp.dbf", seed, count);
    std::error_code taken;
    fs::rename(partial, dir, taken);
    if (taken) fs::remove_all(partial);  // another run made it meanwhile
    return dir / "stacje" / "sp.dbf";
}

TableCopy::TableCopy(const fs::path& dbf) {
    fs::create_directory(dir_ / "stacje");
    for (const auto& file : fs::directory_iterator(dbf.parent_path())) {
        fs::copy_file(file.path(), dir_ / "stacje" / file.path().filename());
    }
    dbf_ = dir_ / "stacje" / dbf.filename();
}

}  // namespace bench

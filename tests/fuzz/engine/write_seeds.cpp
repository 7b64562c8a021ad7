// Writes the fuzzers' generated seeds into a corpus folder (tests/fuzz/corpus): the deep
// index for the index target, and sound pairs for the target that takes both files.
// Usage: fuzz_engine_seeds CORPUS_DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/fuzz/engine/exercise.h"

namespace {

bool write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_engine_seeds CORPUS_DIR\n";
        return 2;
    }
    using namespace engine::fuzzing;
    const std::filesystem::path corpus = argv[1];
    const StationFiles three = station_files(3);
    const StationFiles stations = station_files(150);
    const std::string deep = deep_station_index();
    const bool ok = write(corpus / "index/deep_five_levels.mdx", deep) &&
                    write(corpus / "pair/three_stations", pair_input(three.table, three.index)) &&
                    write(corpus / "pair/deep_five_levels", pair_input(stations.table, deep));
    if (!ok) std::cerr << "fuzz_engine_seeds: cannot write into " << corpus << '\n';
    return ok ? 0 : 1;
}

// Replays the CSV fuzzer's corpus (tests/fuzz/corpus/csv) through its entry point, so an input
// that once broke the reader is caught by the ordinary build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/tools/exercise_csv.h"

namespace tools {
namespace {

TEST(CsvFuzzCorpus, EveryInputKeepsTheReadersPromises) {
    const auto dir = std::filesystem::path(ETERSPIS_SOURCE_DIR) / "tests/fuzz/corpus/csv";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        EXPECT_NO_THROW(fuzzing::exercise_csv(bytes));
    }
}

}  // namespace
}  // namespace tools

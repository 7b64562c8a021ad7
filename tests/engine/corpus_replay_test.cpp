// Replays the fuzzers' corpus (tests/fuzz/corpus) through the same entry points the fuzzers
// use, so a file that once crashed a parser is caught by the ordinary build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/table_admin.h"
#include "fixture.h"
#include "tests/fuzz/engine/exercise.h"

namespace engine {
namespace {

std::vector<std::filesystem::path> corpus(const char* kind) {
    std::vector<std::filesystem::path> files;
    const auto dir = std::filesystem::path(ETERSPIS_SOURCE_DIR) / "tests/fuzz/corpus" / kind;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzCorpus, TableFilesAreReadWithoutCrashing) {
    const auto files = corpus("table");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_NO_THROW(fuzzing::exercise_table(bytes_of(file)));
    }
}

TEST(FuzzCorpus, IndexFilesAreReadWithoutCrashing) {
    const auto files = corpus("index");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_NO_THROW(fuzzing::exercise_index(bytes_of(file)));
    }
}

TEST(FuzzCorpus, PairsOfHostileFilesAreReadWithoutCrashing) {
    const auto files = corpus("pair");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_NO_THROW(fuzzing::exercise_pair(bytes_of(file)));
    }
}

// The deep seed is only worth mutating while it is a real tree: sound for its table, and five
// levels deep.
TEST(FuzzCorpus, DeepSeedIndexIsASoundTreeFiveLevelsDeep) {
    testing::ScratchFolder dir;
    testing::write_file(dir / "sp.dbf", fuzzing::station_files(150).table);
    const auto seed =
        std::filesystem::path(ETERSPIS_SOURCE_DIR) / "tests/fuzz/corpus/index/deep_five_levels.mdx";
    testing::write_file(dir / "SP.MDX", bytes_of(seed));
    EXPECT_TRUE(check(dir / "sp.dbf").empty());
    EXPECT_EQ(testing::index_shape(dir / "SP.MDX").height, 5u);
}

}  // namespace
}  // namespace engine

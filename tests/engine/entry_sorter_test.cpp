// Entries sorted in bounded memory: whatever spills to temporary runs comes back merged in
// entry order, and nothing is left behind in the folder.
#include "engine/entry_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

namespace engine {
namespace {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

Entries sorted(EntrySorter& sorter) {
    Entries out;
    sorter.for_each([&](std::string_view key, uint32_t recno) { out.emplace_back(key, recno); });
    return out;
}

TEST(EntrySorter, GivesEveryEntryInEntryOrderWhateverTheMemory) {
    testing::ScratchFolder dir;
    std::filesystem::create_directories(dir / "stacje");
    std::mt19937 random(7);
    Entries entries;
    for (uint32_t recno = 1; recno <= 5000; ++recno) {
        std::string key(5, ' ');
        for (char& c : key) c = static_cast<char>("Aa1\xa3\xb3 "[random() % 6]);
        entries.emplace_back(key, recno);
    }
    std::shuffle(entries.begin(), entries.end(), random);
    Entries expected = entries;
    std::sort(expected.begin(), expected.end());  // blank-padded bytes: byte order is key order

    // Everything held; a few runs; a run per hundred entries (the merge of many).
    for (const size_t memory : {size_t{1} << 20, size_t{40'000}, size_t{1'300}}) {
        {
            EntrySorter sorter(dir / "stacje/SP.MDX", 5, memory);
            for (const auto& [key, recno] : entries) sorter.add(key, recno);
            EXPECT_EQ(sorter.size(), entries.size());
            EXPECT_EQ(sorted(sorter), expected) << memory;
            EXPECT_EQ(sorted(sorter), expected) << memory << ", read again";
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir / "stacje")) << memory;
    }
}

TEST(EntrySorter, RecordNumbersOrderEqualKeysAcrossTheirWholeRange) {
    testing::ScratchFolder dir;
    EntrySorter sorter(dir / "SP.MDX", 3, 64);
    const std::vector<uint32_t> recnos = {0x01000000, 2, 0xFFFFFFFF, 0x100, 1, 0x10000};
    for (uint32_t recno : recnos) sorter.add("SP1", recno);
    sorter.add("SP0", 9);
    Entries expected = {{"SP0", 9}};
    std::vector<uint32_t> ordered = recnos;
    std::sort(ordered.begin(), ordered.end());
    for (uint32_t recno : ordered) expected.emplace_back("SP1", recno);
    EXPECT_EQ(sorted(sorter), expected);
}

}  // namespace
}  // namespace engine

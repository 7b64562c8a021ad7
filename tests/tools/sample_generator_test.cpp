/*
 * Checks SampleGenerator, which yields a fixed count of StationText records through next() until
 * done() is true. The helpers drain a generator into a vector, count UTF-8 characters and compare
 * records field by field. The tests show that a seed fixes the list and that callsigns stay
 * distinct up to a million stations. They also show that fields look Polish and fit their widths,
 * and that the constructor refuses counts above max_count().
 */
#include "tools/sample_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace tools {
namespace {

std::vector<StationText> generate(std::uint64_t seed, std::size_t count) {
    SampleGenerator generator(seed, count);
    std::vector<StationText> out;
    while (!generator.done()) out.push_back(generator.next());
    return out;
}

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): "Łódź" is 7 bytes but 4
// characters.
std::size_t characters(const std::string& utf8) {
    return std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

bool same(const StationText& a, const StationText& b) {
    return a.znak == b.znak && a.adres == b.adres && a.imie == b.imie && a.lok == b.lok &&
           a.woj == b.woj;
}

TEST(SampleGenerator, SameSeedGivesSameListAndOtherSeedAnother) {
    auto first = generate(7, 3000);
    auto again = generate(7, 3000);
    auto other = generate(8, 3000);
    ASSERT_EQ(first.size(), 3000u);
    ASSERT_EQ(again.size(), 3000u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), again.begin(), same));
    std::size_t shared = 0;
    // Counts positions where seeds 7 and 8 gave the same callsign; fewer than 30 of 3000, about
    // 1%, are allowed.
    for (std::size_t i = 0; i < first.size(); ++i) shared += first[i].znak == other[i].znak;
    EXPECT_LT(shared, 30u);
}

TEST(SampleGenerator, CallsignsAreDistinct) {
    for (std::size_t count : {100'000u, 1'000'000u}) {
        SCOPED_TRACE(count);
        SampleGenerator generator(3, count);
        std::unordered_set<std::string> seen;
        seen.reserve(count);
        while (!generator.done()) {
            auto station = generator.next();
            ASSERT_TRUE(seen.insert(station.znak).second) << station.znak;
        }
        EXPECT_EQ(seen.size(), count);
    }
}

TEST(SampleGenerator, StationsLookPolishAndFitTheirFields) {
    const std::regex callsign("(SP|SQ|SO|SN|SR|3Z|HF)[0-9][A-Z]{1,3}");
    // Poland lies in the squares JN/JO 7-9 and KN/KO 0-2, latitudes 49 to 55 degrees.
    const std::regex locator("(J[NO][7-9]|K[NO][0-2])[0-9][A-X]{2}");
    // An address, when present, ends in ", NN-NNN " followed by a town with no digits.
    const std::regex postal_code(".*, [0-9]{2}-[0-9]{3} [^0-9]+");
    const std::set<std::string> provinces(std::begin(kProvinceCodes), std::end(kProvinceCodes));
    std::set<std::string> prefixes_seen;
    std::size_t polish_letters = 0, blank_locators = 0;

    for (const auto& s : generate(11, 20'000)) {
        SCOPED_TRACE(s.znak);
        ASSERT_TRUE(std::regex_match(s.znak, callsign));
        EXPECT_LE(characters(s.adres), 60u);
        EXPECT_LE(characters(s.imie), 10u);
        EXPECT_EQ(provinces.count(s.woj), 1u);
        if (!s.adres.empty()) {
            EXPECT_TRUE(std::regex_match(s.adres, postal_code)) << s.adres;
        }
        if (s.lok.empty()) {
            ++blank_locators;
        } else {
            EXPECT_TRUE(std::regex_match(s.lok, locator)) << s.lok;
        }
        prefixes_seen.insert(s.znak.substr(0, 2));
        // Bytes C3, C4 and C5 lead the two-byte UTF-8 forms of the Polish letters with diacritics.
        polish_letters += s.adres.find_first_of("\xC4\xC5\xC3") != std::string::npos;
    }
    // The prefixes seen must be as many as kCallsignPrefixes, so each one turns up at least once
    // in 20000 stations.
    EXPECT_EQ(prefixes_seen.size(), std::size(kCallsignPrefixes));
    EXPECT_GT(polish_letters, 1000u);
    EXPECT_GT(blank_locators, 0u);
}

TEST(SampleGenerator, UsesFourLetterSuffixesOnlyWhenShortOnesRunOut) {
    auto longest = [](std::size_t count) {
        SampleGenerator generator(5, count);
        std::size_t longest = 0;
        while (!generator.done()) longest = std::max(longest, generator.next().znak.size());
        return longest;
    };
    // Length is two prefix characters, a digit and the suffix: 6 means three-letter suffixes such
    // as SP9ABC, and 7 means a four-letter one appeared.
    EXPECT_EQ(longest(200'000), 6u);
    EXPECT_EQ(longest(800'000), 7u);
}

TEST(SampleGenerator, RefusesMoreStationsThanItCanMakeDistinct) {
    EXPECT_THROW(SampleGenerator(1, SampleGenerator::max_count() + 1), std::invalid_argument);
    EXPECT_NO_THROW(SampleGenerator(1, SampleGenerator::max_count()));
}

}  // namespace
}  // namespace tools

// The keys a case-insensitive search seeks: every key that folds to the text, none other, in
// key order.
#include "engine/case_variants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/codepage1250.h"
#include "engine/folded_match.h"
#include "engine/key_compare.h"

namespace engine {
namespace {

using namespace std::string_literals;

std::string cp(std::string_view utf8) {
    return cp1250::from_utf8(utf8).bytes;
}

// Every matching key, walked with first() and next_after().
std::vector<std::string> walk(const CaseVariants& variants) {
    std::vector<std::string> out;
    for (auto key = variants.first(); key; key = variants.next_after(*key)) out.push_back(*key);
    return out;
}

TEST(CaseVariants, AreEveryFormOfEachLetterInKeyOrder) {
    struct Case {
        std::string text;
        size_t width;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"sp", 2, {"SP", "Sp", "sP", "sp"}},  // upper case sorts first
        {"S9", 3, {"S9 ", "s9 "}},            // digits and the blank padding have one form
        {"", 2, {"  "}},                      // the empty text: a blank key
        {"ł", 1, {cp("Ł"), cp("ł")}},
        {"Ż1", 2, {cp("Ż1"), cp("ż1")}},
        {"ß", 1, {cp("ß")}},  // a letter the code page gives no upper case
        {"*/", 2, {"*/"}},
    };
    for (const auto& c : cases) {
        const CaseVariants variants(cp(c.text), c.width);
        EXPECT_EQ(walk(variants), c.keys) << c.text;
        EXPECT_EQ(variants.count(), c.keys.size()) << c.text;
    }
}

// Every byte of the code page: the variants of a one-byte text are exactly the bytes the search
// would match, NUL counting as a blank.
TEST(CaseVariants, HoldEveryByteTheFoldMatchesAndNoOther) {
    for (int t = 0; t < 256; ++t) {
        const std::string text(1, static_cast<char>(t));
        const CaseVariants variants(text, 1);
        const FoldedMatch folded(text, 1);
        std::vector<std::string> expected;
        for (int b = 1; b < 256; ++b) {
            const std::string key(1, static_cast<char>(b));
            EXPECT_EQ(variants.matches(key), folded(key.data())) << t << " " << b;
            if (folded(key.data())) expected.push_back(key);
        }
        EXPECT_EQ(walk(variants), expected) << t;
        EXPECT_EQ(variants.matches(std::string(1, '\0')), folded("\0")) << t;
    }
}

TEST(CaseVariants, NextAfterAnyKeyIsTheSmallestMatchingKeyAboveIt) {
    const CaseVariants variants(cp("sp9ąb"), 6);
    const std::vector<std::string> all = walk(variants);
    ASSERT_EQ(all.size(), 16u);
    // Keys between, on and around the matching ones, NUL-padded ones among them.
    const std::vector<std::string> probes = {"",
                                             " ",
                                             "A",
                                             "SP9",
                                             "SP9" + cp("Ą") + "B",
                                             "SP9\xa5",
                                             "SP9\xa5\0"s,
                                             "Sp9" + cp("ą") + "b\xff",
                                             "sP0",
                                             "sP:",
                                             "sp9\xb9"
                                             "b ",
                                             "sp9\xb9"
                                             "c",
                                             "t",
                                             "\xff",
                                             "SP9" + cp("ą") + "B\0"s,
                                             "S\0"s};
    for (const auto& probe : probes) {
        std::optional<std::string> expected;
        for (const auto& key : all)
            if (compare_keys(key, probe) > 0) {
                expected = key;
                break;
            }
        EXPECT_EQ(variants.next_after(probe), expected) << probe;
    }
}

}  // namespace
}  // namespace engine

/*
 * Tests the UTF-8 helpers in base::utf8: decoding to code points, encoding back, counting and
 * cutting by characters, and replacing ill-formed bytes with one replacement each.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using base::utf8::kReplacement;

TEST(Utf8, WellFormedTextRoundTripsAndCountsCharacters) {
    const std::string text = "Znajdź znak ĄĘ €𝄞";
    EXPECT_EQ(base::utf8::encode(base::utf8::decode(text)), text);
    EXPECT_EQ(base::utf8::decode("aż€𝄞"), (std::u32string{U'a', U'ż', U'€', U'𝄞'}));
    // Seventeen characters: six in the first word, four in the second, two capitals, the euro
    // sign, the clef and three spaces, though the bytes are more.
    EXPECT_EQ(base::utf8::length(text), 17u);
    // The prefix counts characters, not bytes, so six keeps the two-byte final letter whole.
    EXPECT_EQ(base::utf8::prefix(text, 6), "Znajdź");
    EXPECT_EQ(base::utf8::prefix(text, 100), text);
    EXPECT_TRUE(base::utf8::well_formed(text));
    EXPECT_TRUE(base::utf8::well_formed(""));
}

TEST(Utf8, EachMaximalIllFormedSubpartIsOneReplacement) {
    const char32_t R = kReplacement;
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string decoded;
    };
    const Case cases[] = {
        {"sequence cut before a letter",
         "a\xE2\x82"
         "b",
         {U'a', R, U'b'}},
        {"lead byte alone, bytes that never start a character",
         "a\xC5"
         "b\xFF\xC0\xAF",
         {U'a', R, U'b', R, R, R}},
        {"lead bytes past the last character", "\xF5\xF8\xFE", {R, R, R}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong three-byte form", "\xE0\x80\x80", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"cut at the end", "ab\xF0\x9F\x93", {U'a', U'b', R}},
        {"stray continuation bytes",
         "\x80\xBF"
         "c",
         {R, R, U'c'}},
        // The example Unicode gives for this practice.
        {"mixed",
         "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
    };
    // The length must match the number of decoded units, replacements included, and no case is
    // well formed.
    for (const Case& c : cases) {
        EXPECT_EQ(base::utf8::decode(c.bytes), c.decoded) << c.name;
        EXPECT_EQ(base::utf8::length(c.bytes), c.decoded.size()) << c.name;
        EXPECT_FALSE(base::utf8::well_formed(c.bytes)) << c.name;
    }
}

TEST(Utf8, NextTellsTheLengthOfEachUnit) {
    const std::string text =
        "a\xE2\x82"
        "b\xC5\xBC";
    struct Step {
        char32_t code_point;
        std::size_t length;
        bool well_formed;
    };
    const Step steps[] = {
        {U'a', 1, true}, {kReplacement, 2, false}, {U'b', 1, true}, {U'ż', 2, true}};
    std::size_t pos = 0;
    for (const Step& step : steps) {
        ASSERT_LT(pos, text.size());
        const base::utf8::Sequence s = base::utf8::next(text, pos);
        EXPECT_EQ(s.code_point, step.code_point) << "at " << pos;
        EXPECT_EQ(s.length, step.length) << "at " << pos;
        EXPECT_EQ(s.well_formed, step.well_formed) << "at " << pos;
        pos += s.length;
    }
    // The lengths add up to the whole text, so no byte is skipped or read twice.
    EXPECT_EQ(pos, text.size());
}

TEST(Utf8, PrefixNeverSplitsAnIllFormedUnit) {
    // The cut sequence counts as one character, so a prefix of two takes both of its bytes.
    EXPECT_EQ(base::utf8::prefix("a\xE2\x82"
                                 "b",
                                 2),
              "a\xE2\x82");
    EXPECT_EQ(base::utf8::prefix("a\xE2\x82"
                                 "b",
                                 1),
              "a");
}

TEST(Utf8, EncodingWritesNoSurrogateOrValuePastTheLastCharacter) {
    // Each code point sits at an edge of the one-, two-, three- or four-byte form, ending at the
    // last valid value.
    EXPECT_EQ(base::utf8::encode(U"a\x7F\x80\x7FF\x800\xFFFF\x10000\x10FFFF"),
              "a\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
    std::string out;
    // A surrogate and a value past the range each come out as one replacement character.
    base::utf8::append(out, 0xD800);
    base::utf8::append(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace

#include "base/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(Ascii, OnlyAsciiLettersChangeCase) {
    EXPECT_EQ(base::ascii::to_upper("sp9abc_1-z"), "SP9ABC_1-Z");
    // Bytes of UTF-8 text and of the table's code page stay as they are.
    EXPECT_EQ(base::ascii::to_upper("żółw \xB9\xE6"), "żółW \xB9\xE6");
    EXPECT_EQ(base::ascii::to_lower('Q'), 'q');
    EXPECT_EQ(base::ascii::to_lower('@'), '@');
    EXPECT_EQ(base::ascii::to_upper('`'), '`');
    EXPECT_EQ(base::ascii::to_upper('{'), '{');
}

TEST(Ascii, EqualIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"ZNAK", "znak", true},     {"Arial Black", "ARIAL black", true},
        {"sp.dbf", "SP.DBF", true}, {"ZNAK", "ZNAKI", false},
        {"ZNAK", "ZNAC", false},    {"", "", true},
        {"@", "`", false},  // one apart like letter cases, but no letters
        {"Ż", "ż", false},  // a UTF-8 letter is not an ASCII one
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::ascii::iequals(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST(Ascii, HexadecimalDigitsAreUpperCase) {
    EXPECT_EQ(base::ascii::hex_byte(0x00), "00");
    EXPECT_EQ(base::ascii::hex_byte(0x0A), "0A");
    EXPECT_EQ(base::ascii::hex_byte(0xC8), "C8");
    EXPECT_EQ(base::ascii::hex_byte(0xFF), "FF");
    EXPECT_EQ(base::ascii::hex_digit(0x1B), 'B');
}

}  // namespace

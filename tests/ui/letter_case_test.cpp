#include "ui/letter_case.h"

#include <gtest/gtest.h>

namespace {

TEST(LetterCase, PolishLettersChangeCaseBothWays) {
    const std::string small = "aąbcćdeęfghijklłmnńoóprsśtuwyzźż";
    const std::string capital = "AĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ";
    EXPECT_EQ(ui::to_upper(small), capital);
    EXPECT_EQ(ui::to_lower(capital), small);
}

TEST(LetterCase, OtherCharactersPassUnchanged) {
    const std::string others = "0123 ,.;:!?-_&()[]{}×÷€ß";
    EXPECT_EQ(ui::to_upper(others), others);
    EXPECT_EQ(ui::to_lower(others), others);
}

TEST(LetterCase, EveryLatinLetterRoundTripsAndComparesEqualAcrossCase) {
    // Every character from U+0000 to U+017F that has a different capital must come back from it.
    for (char32_t c = 0; c <= 0x17F; ++c) {
        const char32_t up = ui::to_upper(c);
        if (up == c || c == 0x131) continue;  // dotless ı has no own capital
        EXPECT_EQ(ui::to_lower(up), c) << std::hex << static_cast<unsigned>(c);
        EXPECT_TRUE(ui::same_letter(c, up));
    }
    EXPECT_FALSE(ui::same_letter(U'z', U'ż'));
    EXPECT_FALSE(ui::same_letter(U'Z', U'Ź'));
}

}  // namespace

#pragma once

// The one UTF-8 codec of the program. Every layer that reads UTF-8 (the engine encoding text for
// the table, the component layer editing and drawing it, the tool printing it) reads it here, so
// they agree on what a character is, malformed input included.
//
// Ill-formed input follows the practice Unicode recommends (U+FFFD substitution of maximal
// subparts): at a place that does not start a well-formed character, the longest start of a
// well-formed sequence found there (or the one byte, when there is none) counts as one
// ill-formed unit, decoded as one U+FFFD. So "a\xE2\x82b" is three characters: a, U+FFFD, b.

#include <cstddef>
#include <string>
#include <string_view>

namespace base::utf8 {

inline constexpr char32_t kReplacement = U'\uFFFD';

// One character, or one ill-formed unit, of a UTF-8 text.
struct Sequence {
    char32_t code_point = kReplacement;  // U+FFFD for an ill-formed unit
    std::size_t length = 1;              // bytes it takes, 1 to 4
    bool well_formed = false;
};

// The character or ill-formed unit that starts at text[pos]; pos must be inside the text.
// Ill-formed: bytes that cannot start a character, a sequence cut short, overlong forms,
// surrogates and values past U+10FFFF.
Sequence next(std::string_view text, std::size_t pos);

// Decodes a text; every ill-formed unit becomes U+FFFD, so any input decodes.
std::u32string decode(std::string_view text);

// Encodes code points; a surrogate or a value past U+10FFFF is written as U+FFFD.
std::string encode(std::u32string_view text);
void append(std::string& out, char32_t code_point);

// Whether the whole text is well-formed UTF-8.
bool well_formed(std::string_view text);

// Number of characters (ill-formed units counted as one each).
std::size_t length(std::string_view text);

// The first `count` characters of a text, never splitting one.
std::string_view prefix(std::string_view text, std::size_t count);

}  // namespace base::utf8

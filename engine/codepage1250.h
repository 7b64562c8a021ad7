#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::cp1250 {

// Windows code page 1250 (Central European), the character set of the station table.
// Every byte has a Unicode meaning except the five bytes the code page leaves undefined
// (0x81, 0x83, 0x88, 0x90, 0x98); those decode to U+FFFD so a damaged file still shows.

// Unicode code point of one code-page byte (U+FFFD for an undefined byte).
char32_t to_unicode(uint8_t byte);

// Code-page byte for a Unicode code point, or nullopt when the code page cannot hold it.
std::optional<uint8_t> from_unicode(char32_t code_point);

// Decodes code-page bytes to UTF-8.
std::string to_utf8(std::string_view bytes);
// The same, appended to `out` (for writers of many fields).
void append_utf8(std::string& out, std::string_view bytes);

// Result of encoding UTF-8 text.
struct Encoded {
    std::string bytes;  // code-page bytes of the characters that could be encoded
    // The first character that could not be encoded, as UTF-8 (empty when all could).
    std::string unencodable;
    bool invalid_utf8 = false;  // the input was not well-formed UTF-8
    bool ok() const { return unencodable.empty() && !invalid_utf8; }
};

// Encodes UTF-8 text, stopping after max_chars characters (the rest is not looked at).
Encoded from_utf8(std::string_view utf8, size_t max_chars = std::string_view::npos);

// Case folding by the code page's rules: maps every letter to its lower-case form (A→a, Ą→ą,
// Ł→ł, Ś→ś, Ż→ż, Ź→ź, ...); every other byte maps to itself. Used for the case-insensitive
// search, so two texts are equal ignoring case when their folded bytes are equal.
extern const std::array<uint8_t, 256> fold_table;

// Folds code-page bytes with fold_table.
std::string fold(std::string_view bytes);

}  // namespace engine::cp1250

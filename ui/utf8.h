#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui::utf8 {

// Texts travel through the component layer as UTF-8; editing works on code points so that
// caret moves, lengths and limits count characters, not bytes.

// Decodes a UTF-8 text. A malformed byte becomes U+FFFD, so any input decodes.
std::u32string decode(std::string_view text);

// Encodes code points as UTF-8.
std::string encode(std::u32string_view text);
void append(std::string& out, char32_t c);

// Number of characters (code points) in a UTF-8 text.
std::size_t length(std::string_view text);

// The first `count` characters of a UTF-8 text, never splitting a character.
std::string_view prefix(std::string_view text, std::size_t count);

}  // namespace ui::utf8

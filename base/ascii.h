#pragma once

// Text helpers for ASCII: names in file formats (field and tag names, file names), font names
// and hexadecimal bytes in messages. Only the letters A-Z and a-z change case; every other byte,
// UTF-8 included, stays as it is.

#include <cstdint>
#include <string>
#include <string_view>

namespace base::ascii {

char to_upper(char c);
char to_lower(char c);
std::string to_upper(std::string_view text);

// Whether two texts are equal when the case of ASCII letters is ignored.
bool iequals(std::string_view a, std::string_view b);

// The upper-case hexadecimal digit of the low four bits of `value`.
char hex_digit(unsigned value);

// The two upper-case hexadecimal digits of a byte ("0A", "FF").
std::string hex_byte(std::uint8_t byte);

}  // namespace base::ascii

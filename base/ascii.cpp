/*
 * Case changes move only the ASCII letter ranges by the fixed distance between 'a' and 'A'; the
 * string forms and the comparison apply them byte by byte.
 */
#include "base/ascii.h"

#include <algorithm>

namespace base::ascii {

char to_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string to_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = to_upper(c);
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    // The four-iterator form returns false when the lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return to_lower(x) == to_lower(y); });
}

char hex_digit(unsigned value) {
    return "0123456789ABCDEF"[value & 15];
}

std::string hex_byte(std::uint8_t byte) {
    // 0x3C gives '3', then 'C'.
    return {hex_digit(byte >> 4), hex_digit(byte)};
}

}  // namespace base::ascii

#include "ui/letter_case.h"

#include "base/utf8.h"

namespace ui {

namespace {

// In Latin Extended-A most letters come in pairs (capital, small). Between U+0139 and U+0148 and
// between U+0179 and U+017E the capital sits on the odd code point, elsewhere on the even one.
bool capital_is_odd(char32_t c) {
    return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
}

bool in_paired_block(char32_t c) {
    if (c == 0x0130 || c == 0x0131) return false;  // dotted İ / dotless ı map to plain i / I
    return (c >= 0x0100 && c <= 0x0137) || (c >= 0x0139 && c <= 0x0148) ||
           (c >= 0x014A && c <= 0x0177) || (c >= 0x0179 && c <= 0x017E);
}

}  // namespace

char32_t to_upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à..þ except ÷
    if (c == 0xFF) return 0x0178;                              // ÿ → Ÿ
    if (c == 0x0131) return U'I';
    if (in_paired_block(c)) {
        const bool small = ((c & 1) != 0) != capital_is_odd(c);
        return small ? c - 1 : c;
    }
    return c;
}

char32_t to_lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À..Þ except ×
    if (c == 0x0178) return 0xFF;
    if (c == 0x0130) return U'i';
    if (in_paired_block(c)) {
        const bool capital = ((c & 1) != 0) == capital_is_odd(c);
        return capital ? c + 1 : c;
    }
    return c;
}

std::string to_upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : base::utf8::decode(text)) base::utf8::append(out, to_upper(c));
    return out;
}

std::string to_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : base::utf8::decode(text)) base::utf8::append(out, to_lower(c));
    return out;
}

bool same_letter(char32_t a, char32_t b) {
    return to_upper(a) == to_upper(b);
}

}  // namespace ui

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Index keys compare as code-page bytes, blank-padded, with 0x00 counted as a blank (some
// writers pad with NULs). So "SP9A" < "SP9AB" and upper case sorts before lower case.
inline uint8_t key_byte(char c) {
    return c == '\0' ? 0x20 : static_cast<uint8_t>(c);
}

inline int compare_keys(std::string_view a, std::string_view b) {
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = i < a.size() ? key_byte(a[i]) : 0x20;
        const uint8_t y = i < b.size() ? key_byte(b[i]) : 0x20;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Compares (key, record number) pairs: the order of entries in a tag.
inline int compare_entries(std::string_view key_a, uint32_t recno_a, std::string_view key_b,
                           uint32_t recno_b) {
    if (int c = compare_keys(key_a, key_b)) return c;
    return recno_a < recno_b ? -1 : recno_a > recno_b ? 1 : 0;
}

// The key as written to the index: exactly `length` bytes, NULs and missing bytes as blanks.
inline std::string normalized_key(std::string_view key, size_t length) {
    std::string out(length, ' ');
    for (size_t i = 0; i < length && i < key.size(); ++i)
        out[i] = static_cast<char>(key_byte(key[i]));
    return out;
}

}  // namespace engine

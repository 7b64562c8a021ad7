/*
 * Converts between UTF-8 and code points with one strict decoder: next reads one sequence or
 * yields U+FFFD and advances a single byte, and decode, length and prefix all walk the text
 * through it, so they agree on character boundaries even for malformed input.
 */
#include "ui/utf8.h"

namespace ui::utf8 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte starts, 0 for a byte that cannot start one.
int sequence_length(unsigned char lead) {
    // 0xC0 and 0xC1 could only start overlong two-byte forms and 0xF5 and up would exceed
    // U+10FFFF, so they are rejected as leads, as are continuation bytes.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Decodes one character at `pos` and advances `pos`; malformed input yields U+FFFD and
// consumes one byte.
char32_t next(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const int len = sequence_length(lead);
    if (len == 1) {
        ++pos;
        return lead;
    }
    if (len == 0 || pos + len > text.size()) {
        ++pos;
        return kReplacement;
    }
    // 0x7F >> len keeps the lead's payload bits: for a three-byte lead it keeps the low four bits.
    char32_t c = lead & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) {
            // Only one byte is skipped, so the byte that broke the sequence is decoded afresh as a
            // possible start.
            ++pos;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    const bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++pos;
        return kReplacement;
    }
    pos += len;
    return c;
}

}  // namespace

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out.push_back(next(text, pos));
    return out;
}

void append(std::string& out, char32_t c) {
    // Surrogates and values past U+10FFFF are written as U+FFFD, so the output is always valid
    // UTF-8.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode(std::u32string_view text) {
    std::string out;
    // Reserves one byte per code point, the minimum.
    out.reserve(text.size());
    for (char32_t c : text) append(out, c);
    return out;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) next(text, pos);
    return count;
}

std::string_view prefix(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < text.size(); ++i) next(text, pos);
    // Stops at the end of the text when it holds fewer characters; the view points into `text`.
    return text.substr(0, pos);
}

}  // namespace ui::utf8

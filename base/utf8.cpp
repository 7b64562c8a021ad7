#include "base/utf8.h"

namespace base::utf8 {

namespace {

// The bytes a lead byte takes in all and the range its second byte must lie in; the bytes after
// the second are always 0x80-0xBF. The narrow second-byte ranges rule out overlong forms,
// surrogates and values past U+10FFFF before they are decoded.
struct Lead {
    std::size_t length = 0;  // 0: the byte cannot start a character
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
};

Lead lead_of(unsigned char byte) {
    if (byte < 0x80) return {1};
    if (byte >= 0xC2 && byte <= 0xDF) return {2};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    if (byte >= 0xF1 && byte <= 0xF3) return {4};
    return {};
}

// Payload bits of a lead byte for each sequence length.
constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};

}  // namespace

Sequence next(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const Lead lead = lead_of(byte(0));
    if (lead.length == 0) return {};
    char32_t code_point = byte(0) & kLeadBits[lead.length];
    for (std::size_t i = 1; i < lead.length; ++i) {
        const unsigned char min = i == 1 ? lead.second_min : 0x80;
        const unsigned char max = i == 1 ? lead.second_max : 0xBF;
        // The bytes so far are the maximal subpart: one ill-formed unit.
        if (pos + i >= text.size() || byte(i) < min || byte(i) > max) return {kReplacement, i};
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    return {code_point, lead.length, true};
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Sequence s = next(text, pos);
        out.push_back(s.code_point);
        pos += s.length;
    }
    return out;
}

void append(std::string& out, char32_t c) {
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
    out.reserve(text.size());
    for (char32_t c : text) append(out, c);
    return out;
}

bool well_formed(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Sequence s = next(text, pos);
        if (!s.well_formed) return false;
        pos += s.length;
    }
    return true;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) pos += next(text, pos).length;
    return count;
}

std::string_view prefix(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < text.size(); ++i) pos += next(text, pos).length;
    return text.substr(0, pos);
}

}  // namespace base::utf8

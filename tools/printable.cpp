#include "tools/printable.h"

#include "base/ascii.h"
#include "base/utf8.h"

namespace tools {
namespace {

void append_byte_escape(std::string& out, unsigned char byte) {
    out += "\\x" + base::ascii::hex_byte(byte);
}

void append_code_point_escape(std::string& out, char32_t cp) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(base::ascii::hex_digit(cp >> shift));
}

// Characters a terminal acts on or that change how the text around them is shown: C1
// controls, bidirectional marks, embeddings, overrides and isolates, and the line and
// paragraph separators.
bool is_hidden_control(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        // ASCII takes one byte, so this branch skips decoding and advances by exactly one.
        if (c < 0x80) {
            if (c == '\\') {
                out += "\\\\";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c < 0x20 || c == 0x7F) {
                append_byte_escape(out, c);
            } else {
                out.push_back(static_cast<char>(c));
            }
            ++pos;
            continue;
        }
        // Reached only for bytes from 0x80 up; next() reports how many bytes it consumed, even for
        // a malformed sequence, so pos always moves forward.
        const base::utf8::Sequence s = base::utf8::next(text, pos);
        if (!s.well_formed) {
            // Each byte of the bad sequence gets its own \xNN, so nothing undecodable reaches the
            // terminal raw.
            for (std::size_t i = 0; i < s.length; ++i)
                append_byte_escape(out, static_cast<unsigned char>(text[pos + i]));
        } else if (is_hidden_control(s.code_point)) {
            append_code_point_escape(out, s.code_point);
        } else {
            // The original bytes are copied as they are, so ordinary non-ASCII text such as Polish
            // letters stays readable.
            out.append(text.substr(pos, s.length));
        }
        pos += s.length;
    }
    return out;
}

}  // namespace tools

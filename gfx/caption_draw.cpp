/*
 * Draws captions with one underlined character and an embossed disabled look, and breaks caption
 * text into lines. DrawCaptionText draws the whole text in one call, then measures the UTF-8
 * prefixes before and through the underlined character to place a line under it.
 * DrawDisabledCaptionText calls it twice with recoloured copies of the font. LayoutCaption works
 * on decoded characters so that each line's first_char is a character index, not a byte offset.
 */
#include "gfx/caption_draw.h"

#include "base/utf8.h"

namespace gfx {

void DrawCaptionText(Canvas& canvas, int x, int y, std::string_view text,
                     std::optional<std::size_t> underlined, const Font& font) {
    canvas.text_out(x, y, text, font);
    if (!underlined) return;
    const std::string_view before = base::utf8::prefix(text, *underlined);
    const std::string_view through = base::utf8::prefix(text, *underlined + 1);
    // Equal prefixes mean there is no character at that index, so nothing is underlined.
    if (through.size() == before.size()) return;
    const int from = text_width(font, before);
    const FontMetrics m = font_metrics(font);
    // The overhang is left out so the underline stops under the character itself. If that leaves
    // nothing, the full width is used. Example: prefix widths 14 and 20 with overhang 1 give a
    // 5-pixel line.
    int length = text_width(font, through) - from - m.overhang;
    if (length <= 0) length = text_width(font, through) - from;
    // Draws one row per pixel of underline thickness, and at least one row.
    for (int t = 0; t < std::max(m.underline_thickness, 1); ++t)
        canvas.hline(x + from, y + m.underline_offset + t, length, font.color);
}

void DrawDisabledCaptionText(Canvas& canvas, int x, int y, std::string_view text,
                             std::optional<std::size_t> underlined, const Font& font) {
    Font light = font;
    light.color = clBtnHighlight;
    // The light copy is drawn first, so the dark copy on top covers it except along its one-pixel
    // offset.
    DrawCaptionText(canvas, x + 1, y + 1, text, underlined, light);
    Font dark = font;
    dark.color = clBtnShadow;
    DrawCaptionText(canvas, x, y, text, underlined, dark);
}

std::vector<CaptionLine> LayoutCaption(std::string_view text, const Font& font, int wrap_width) {
    std::vector<CaptionLine> lines;
    const std::u32string chars = base::utf8::decode(text);
    std::size_t start = 0;
    auto emit = [&](std::size_t from, std::size_t to) {
        lines.push_back(
            {base::utf8::encode(std::u32string_view(chars).substr(from, to - from)), from});
    };
    while (true) {
        std::size_t end = start;
        while (end < chars.size() && chars[end] != U'\n' && chars[end] != U'\r') ++end;
        // Wrap the paragraph [start, end).
        std::size_t line_start = start;
        // With a wrap width of zero or less the loop is skipped, and the whole paragraph becomes
        // one line at the emit after the loop.
        while (wrap_width > 0 && line_start < end) {
            std::size_t fit_end = line_start;  // end of the last word that fits
            std::size_t pos = line_start;
            while (pos < end) {
                std::size_t word_end = pos;
                while (word_end < end && chars[word_end] != U' ') ++word_end;
                const std::string candidate = base::utf8::encode(
                    std::u32string_view(chars).substr(line_start, word_end - line_start));
                // The first word of a line is always taken, even when too wide, so every line
                // holds at least one word and the loop always advances.
                if (fit_end != line_start && text_width(font, candidate) > wrap_width) break;
                fit_end = word_end;
                pos = word_end;
                while (pos < end && chars[pos] == U' ') ++pos;
                if (text_width(font, candidate) > wrap_width) break;  // a lone overlong word
            }
            // The rest of the paragraph fits, so it is left for the emit after this loop.
            if (pos >= end) break;  // the rest fits on this line
            emit(line_start, fit_end);
            line_start = fit_end;
            while (line_start < end && chars[line_start] == U' ') ++line_start;
        }
        emit(line_start, end);
        // Text that ends in a line break still gets one more, empty line. For example, "a\n" gives
        // "a" and "". Empty text gives one empty line.
        if (end >= chars.size()) break;
        start = end + 1;
        // A CR directly followed by LF counts as a single break, not two.
        if (chars[end] == U'\r' && start < chars.size() && chars[start] == U'\n') ++start;
    }
    return lines;
}

}  // namespace gfx

/*
 * Interprets the "&" markers of captions: shown_caption strips them and records where the
 * underline goes, accelerator_of finds the marked character, and is_accelerator compares a typed
 * character with it through same_letter.
 */
#include "ui/accelerator.h"

#include "base/utf8.h"
#include "ui/letter_case.h"

namespace ui {

ShownCaption shown_caption(std::string_view caption) {
    const std::u32string chars = base::utf8::decode(caption);
    std::u32string shown;
    ShownCaption result;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // A lone "&" as the last character marks nothing and is shown as itself.
        if (chars[i] == U'&' && i + 1 < chars.size()) {
            ++i;  // "&&" shows one "&"; "&x" shows x underlined
            // The index counts decoded characters, not bytes, and only the first marker sets it,
            // e.g. "A&&B&c" shows "A&Bc" with index 3.
            if (chars[i] != U'&' && !result.underlined) result.underlined = shown.size();
        }
        shown.push_back(chars[i]);
    }
    result.text = base::utf8::encode(shown);
    return result;
}

std::optional<char32_t> accelerator_of(std::string_view caption) {
    const std::u32string chars = base::utf8::decode(caption);
    for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
        if (chars[i] != U'&') continue;
        if (chars[i + 1] != U'&') return chars[i + 1];
        ++i;
    }
    return std::nullopt;
}

bool is_accelerator(char32_t typed, std::string_view caption) {
    const auto letter = accelerator_of(caption);
    return letter && same_letter(*letter, typed);
}

}  // namespace ui

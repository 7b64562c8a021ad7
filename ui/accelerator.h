#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Captions mark their accelerator letter with "&" ("&Zamknij"); "&&" stands for a literal "&".

// The caption as shown, with the markers removed, and the index (in characters) of the
// underlined letter, if any.
struct ShownCaption {
    std::string text;
    std::optional<std::size_t> underlined;
};
ShownCaption shown_caption(std::string_view caption);

// The marked letter of a caption: the character after the first single "&".
std::optional<char32_t> accelerator_of(std::string_view caption);

// Whether a typed character (or the letter of an Alt+key) selects the caption's accelerator,
// regardless of letter case, Polish letters included.
bool is_accelerator(char32_t typed, std::string_view caption);

}  // namespace ui

#pragma once

#include <string>
#include <string_view>

namespace ui {

// Letter case of the Latin letters our texts use: ASCII, Latin-1 and Latin Extended-A, which
// holds every Polish letter (ą ć ę ł ń ó ś ź ż). Other characters pass unchanged; the mapping
// does not depend on the process locale.
char32_t to_upper(char32_t c);
char32_t to_lower(char32_t c);

// The same for UTF-8 texts.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// Whether two characters are the same letter regardless of case.
bool same_letter(char32_t a, char32_t b);

}  // namespace ui

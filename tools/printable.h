#pragma once

#include <string>
#include <string_view>

namespace tools {

// Text as it may be shown to a person on a terminal. Table files and CSV files come from other
// people, and a control character in them could move the cursor, clear the screen or rewrite
// what the tool printed; so every message and value printed for a person goes through here.
// Escaped: C0 controls and DEL (\t, \n, \r, or \xNN), bytes that are not well-formed UTF-8
// (\xNN), C1 controls and the Unicode marks that reorder or break lines (\uNNNN), and the
// backslash itself (\\), so an escape in the output always means the same thing.
std::string printable(std::string_view text);

}  // namespace tools

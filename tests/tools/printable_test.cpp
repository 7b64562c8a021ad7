/*
 * Checks printable() against a table of inputs. Valid UTF-8 text, Polish letters and four-byte
 * characters come back unchanged. Control bytes, C1 controls, the line separator, marks that
 * reorder text, and bytes that do not form valid UTF-8 come back escaped. Backslashes are doubled
 * so an escape cannot be confused with the input.
 */
#include "tools/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace tools {
namespace {

TEST(Printable, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
    // what names the case, text is the input and shown is the result printable() must give.
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text and Polish letters", "SP9ŹX Łódź, ul. Żółta 1", "SP9ŹX Łódź, ul. Żółta 1"},
        {"clear screen", "\x1B[2J\x1B[Hsound", "\\x1B[2J\\x1B[Hsound"},
        {"line ends and tab", "a\r\nb\tc", "a\\r\\nb\\tc"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
        {"backslash doubled", "a\\x1B", "a\\\\x1B"},
        {"C1 control (CSI)",
         "a\xC2\x9B"
         "2J",
         "a\\u009B2J"},
        {"right-to-left override",
         "SP\xE2\x80\xAE"
         "CBA",
         "SP\\u202ECBA"},
        {"line separator",
         "a\xE2\x80\xA8"
         "b",
         "a\\u2028b"},
        // Every mark that reorders text, not only the overrides: isolates, the left-to-right
        // and right-to-left marks and the Arabic letter mark.
        {"left-to-right isolate", "a\u2066b", "a\\u2066b"},
        {"right-to-left isolate", "a\u2067b", "a\\u2067b"},
        {"first strong isolate", "a\u2068b", "a\\u2068b"},
        {"pop directional isolate", "a\u2069b", "a\\u2069b"},
        {"left-to-right mark", "a\u200Eb", "a\\u200Eb"},
        {"right-to-left mark", "a\u200Fb", "a\\u200Fb"},
        {"Arabic letter mark", "a\u061Cb", "a\\u061Cb"},
        {"byte that is no UTF-8",
         "SP\xB3"
         "A",
         "SP\\xB3A"},
        {"overlong form of ESC", "\xC0\x9B", "\\xC0\\x9B"},
        {"sequence cut at the end", "ab\xE2\x80", "ab\\xE2\\x80"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"four-byte character kept", "\xF0\x9F\x93\xBB", "\xF0\x9F\x93\xBB"},
    };
    // Each case's name goes into the failure message, and EXPECT_EQ lets the loop go on, so one
    // run reports every failing case.
    for (const auto& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.what;
}

}  // namespace
}  // namespace tools

/*
 * Turns a command's help text into a roff manual entry. command_entry collects the usage's
 * placeholders, then format_line scans each line: placeholder_at and option_at mark italic and
 * bold spans, and roff_text escapes all text. Detail lines the help indents are wrapped in .nf/.fi
 * so that roff does not refill them.
 */
#include "packaging/help_to_roff.h"

#include <cstdio>
#include <vector>

#include "base/utf8.h"

namespace packaging {
namespace {

// ASCII classes, whatever the locale.
bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}
bool is_word_char(char c) {
    return is_upper(c) || is_lower(c) || (c >= '0' && c <= '9') || c == '_';
}

// The placeholders of a usage line: its words in capitals, brackets taken off ("TABLE",
// "FILE.csv", "N").
std::vector<std::string> placeholders(std::string_view usage) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < usage.size()) {
        while (i < usage.size() && (usage[i] == ' ' || usage[i] == '[' || usage[i] == ']')) ++i;
        std::size_t end = i;
        while (end < usage.size() && usage[end] != ' ' && usage[end] != '[' && usage[end] != ']')
            ++end;
        const std::string_view word = usage.substr(i, end - i);
        if (!word.empty() && is_upper(word.front())) words.emplace_back(word);
        i = end;
    }
    return words;
}

// The placeholder that starts at text[pos] as a whole word, or nullptr.
const std::string* placeholder_at(std::string_view text, std::size_t pos,
                                  const std::vector<std::string>& words) {
    // A word character before pos rules out a match inside a longer word, e.g. "N" within "IN".
    if (pos > 0 && is_word_char(text[pos - 1])) return nullptr;
    for (const std::string& word : words) {
        // Words are tried in usage order and the first whole-word match wins.
        if (text.substr(pos, word.size()) != word) continue;
        const std::size_t end = pos + word.size();
        // A word character after the match rejects "N" at the start of "NAME"; a following '.' or
        // space is accepted.
        if (end < text.size() && is_word_char(text[end])) continue;
        return &word;
    }
    return nullptr;
}

// An option ("--spreadsheet") that starts at text[pos], or an empty view.
std::string_view option_at(std::string_view text, std::size_t pos) {
    // An option must start the line or follow a space, '(' or '[', so "x--y" is not one.
    if (text.substr(pos, 2) != "--" ||
        (pos > 0 && text[pos - 1] != ' ' && text[pos - 1] != '(' && text[pos - 1] != '['))
        return {};
    std::size_t end = pos + 2;
    while (end < text.size() && (is_lower(text[end]) || text[end] == '-')) ++end;
    return end > pos + 2 ? text.substr(pos, end - pos) : std::string_view{};
}

// One line of help as a roff text line, placeholders in italics and options in bold.
std::string format_line(std::string_view line, const std::vector<std::string>& words) {
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (const std::string* word = placeholder_at(line, i, words)) {
            out += "\\fI" + roff_text(*word) + "\\fP";
            i += word->size();
        } else if (std::string_view option = option_at(line, i); !option.empty()) {
            out += "\\fB" + roff_text(option) + "\\fP";
            i += option.size();
        } else {
            // Plain text runs up to the next position where a placeholder or option starts, so
            // each run is escaped in one call.
            std::size_t end = i + 1;
            while (end < line.size() && !placeholder_at(line, end, words) &&
                   option_at(line, end).empty())
                ++end;
            out += roff_text(line.substr(i, end - i));
            i = end;
        }
    }
    // A line must not begin with a control character of roff.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

std::string roff_text(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // next() decodes one UTF-8 sequence at i, and advancing by its length keeps multi-byte
        // characters whole.
        const base::utf8::Sequence c = base::utf8::next(text, i);
        i += c.length;
        if (c.code_point == U'\\') {
            // \e and \- are roff's escapes for a literal backslash and a minus sign.
            out += "\\e";
        } else if (c.code_point == U'-') {
            out += "\\-";
        } else if (c.code_point < 0x80) {
            out.push_back(static_cast<char>(c.code_point));
        } else {
            char escape[16];
            // Code points from 0x80 up become \[u....] with at least four hex digits, e.g. U+0142
            // gives \[u0142]; the longest form fits the buffer.
            std::snprintf(escape, sizeof escape, "\\[u%04X]", static_cast<unsigned>(c.code_point));
            out += escape;
        }
    }
    return out;
}

std::string command_entry(const tools::Command& command) {
    const std::vector<std::string> words = placeholders(command.usage);
    // .TP starts a tagged paragraph: the bold name and formatted usage form the tag, and the
    // detail lines form its body.
    std::string out =
        ".TP\n\\fB" + roff_text(command.name) + "\\fP " + format_line(command.usage, words) + "\n";
    bool kept_as_is = false;  // inside lines the help indents
    std::string_view details = command.details;
    while (!details.empty()) {
        // When no newline is left, npos makes substr take the rest and empties details; a trailing
        // newline also leaves it empty, so no blank line is added.
        const std::size_t end = details.find('\n');
        const std::string_view line = details.substr(0, end);
        details = end == std::string_view::npos ? std::string_view{} : details.substr(end + 1);
        const bool indented = line.substr(0, 2) == "  ";
        // Requests are emitted only when indentation changes, so a run of indented lines shares
        // one no-fill block.
        if (indented != kept_as_is) {
            out += indented ? ".nf\n" : ".fi\n";
            kept_as_is = indented;
        }
        out += format_line(line, words) + "\n";
    }
    // A block left open at the end is closed so that the next entry is filled again.
    if (kept_as_is) out += ".fi\n";
    return out;
}

}  // namespace packaging

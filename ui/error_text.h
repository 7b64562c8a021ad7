#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace ui {

// The texts of the two error reports. They add the closing full stop by different rules, which
// users of the program have seen for years, so both are kept.

// Text of the box reporting an error raised while the program runs: the message, plus "." when
// it is not empty and its last character's code is above that of "." (a letter, digit, ":" or
// "?" at the end gains one; ".", "!", ")", a blank or a line break does not).
std::string running_error_text(std::string_view message);

// Where an error was raised, for the start-up report.
struct RaiseSite {
    std::string module;       // file name of the module, without folder
    std::uintptr_t offset{};  // address counted from the module's base; 0 when unknown
};

// Text of the start-up report: "Exception <class> in module <module> at <offset>.\n<message>",
// the offset as (at least) eight upper-case hex digits, a "." added unless the message is empty
// or already ends with one, the whole cut to 1023 characters.
std::string startup_error_text(std::string_view class_name, const RaiseSite& site,
                               std::string_view message);

// The raise site of an error: the module holding the code that raised one of our own errors,
// or the program file at offset 0 for any other error.
RaiseSite raise_site_of(const std::exception& error);

// Caption of the start-up report box.
inline constexpr std::string_view kStartupErrorCaption = "Application Error";

// Longest start-up report text, in characters.
inline constexpr std::size_t kStartupErrorTextLimit = 1023;

// The application title derived from the program file's path: the name without its folder, cut
// before its first ".", the first character kept and the rest in lower case ("ABC.EXE" → "Abc").
std::string application_title_from_path(std::string_view path);

// File name of the running program, without folder.
std::string program_file_name();

}  // namespace ui

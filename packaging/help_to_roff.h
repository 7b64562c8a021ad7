#pragma once

#include <string>
#include <string_view>

#include "tools/commands.h"

namespace packaging {

// The manual page's entry for one command of eterspis-table, made from the command's own help
// (usage and details), so that the page says what the tool says: a tagged paragraph with the
// usage as its tag. Words of the usage in capitals (TABLE, FILE.csv) are set in italics,
// options in bold; lines the help indents are kept as they are; characters outside ASCII
// become roff escapes.
std::string command_entry(const tools::Command& command);

// `text` as roff text lines: backslashes, hyphens and line-initial control characters escaped,
// characters outside ASCII as \[uXXXX].
std::string roff_text(std::string_view text);

}  // namespace packaging

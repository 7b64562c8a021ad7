#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "engine/tag_handle.h"

namespace tools {

// The callsign tag of an open table; throws std::runtime_error when the index lacks it.
engine::TagHandle callsign_tag(const engine::Table& table);

// The record's fields as UTF-8 CSV cells, blank fields as empty cells.
std::vector<std::string> record_cells(const engine::Record& record);

// The table's field names, as a CSV header row has them.
std::vector<std::string> field_names(const engine::Table& table);

}  // namespace tools

#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "engine/tag_handle.h"
#include "tools/commands.h"

namespace tools {

// The callsign tag of an open table; without it the table is refused as the program refuses
// it: "<table file>: Index does not exist. Index: ZNAK" (std::runtime_error).
engine::TagHandle callsign_tag(const engine::Table& table);

// Opens a table for a command that changes it. Refused like a table the program cannot open
// when the index has no usable callsign tag (writes would leave the index behind), and with the
// engine's own refusal and reason (EDBEngineError) when the engine opened it read-only.
engine::Table open_for_writing(const std::filesystem::path& path);

// The record's fields as UTF-8 CSV cells, blank fields as empty cells.
std::vector<std::string> record_cells(const engine::Record& record);

// The table's field names, as a CSV header row has them.
std::vector<std::string> field_names(const engine::Table& table);

// The record as a CSV line for standard output, appended to `out`: what
// result_row(record_cells(record), console) gives, with each cell through spreadsheet_cell()
// first when `spreadsheet`. Written straight from the record's bytes, for exports of many rows.
void append_result_row(std::string& out, const engine::Record& record, const Console& console,
                       bool spreadsheet);

// One row of results as a CSV line for standard output. Exact, except on a terminal, where a
// person reads it: its cells then go through printable().
std::string result_row(std::vector<std::string> cells, const Console& console);

}  // namespace tools

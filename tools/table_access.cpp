#include "tools/table_access.h"

#include <stdexcept>

#include "engine/engine_error.h"
#include "tools/csv.h"
#include "tools/printable.h"
#include "tools/station_layout.h"

namespace tools {

engine::TagHandle callsign_tag(const engine::Table& table) {
    auto tag = table.find_tag(kCallsignTag);
    if (!tag) {
        // The program's message for such a table, with the file in place of its component.
        throw std::runtime_error(table.path().string() +
                                 ": Index does not exist. Index: " + kCallsignTag);
    }
    return *tag;
}

engine::Table open_for_writing(const std::filesystem::path& path) {
    engine::Table table = engine::Table::open(path);
    callsign_tag(table);
    if (const auto& reason = table.read_only_reason()) {
        // The engine refuses every write to such a table with these words; say them before
        // anything is tried.
        throw engine::EDBEngineError(engine::ErrorCode::ReadOnlyTable,
                                     {*reason, engine::table_context(table.path())});
    }
    return table;
}

std::vector<std::string> record_cells(const engine::Record& record) {
    std::vector<std::string> cells;
    cells.reserve(record.fields().size());
    for (std::size_t i = 0; i < record.fields().size(); ++i) {
        cells.push_back(record.get(i).value_or(""));
    }
    return cells;
}

std::vector<std::string> field_names(const engine::Table& table) {
    std::vector<std::string> names;
    for (const auto& field : table.fields()) names.push_back(field.name);
    return names;
}

std::string result_row(std::vector<std::string> cells, const Console& console) {
    if (console.out_is_terminal) {
        for (auto& cell : cells) cell = printable(cell);
    }
    return csv_line(cells);
}

}  // namespace tools

#include "tools/table_access.h"

#include <stdexcept>

#include "tools/station_layout.h"

namespace tools {

engine::TagHandle callsign_tag(const engine::Table& table) {
    auto tag = table.find_tag(kCallsignTag);
    if (!tag) {
        throw std::runtime_error(table.path().string() + " has no index tag " + kCallsignTag);
    }
    return *tag;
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

}  // namespace tools

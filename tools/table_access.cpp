#include "tools/table_access.h"

#include <algorithm>

#include <stdexcept>

#include "engine/codepage1250.h"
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

void append_result_row(std::string& out, const engine::Record& record, const Console& console,
                       bool spreadsheet) {
    if (console.out_is_terminal) {
        // For a person: every cell goes through printable(), the slow way.
        std::vector<std::string> cells = record_cells(record);
        if (spreadsheet) {
            for (auto& cell : cells) cell = spreadsheet_cell(cell);
        }
        out += result_row(std::move(cells), console);
        return;
    }
    const auto& fields = record.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        // The text Record::get gives: trailing blanks (and NULs) dropped, and leading blanks
        // of right-aligned fields.
        std::string_view raw = record.raw_field(i);
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
        if (fields[i].type != 'C')
            while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
        if (raw.empty()) continue;
        const bool formula =
            spreadsheet && std::string_view("=+-@\t\r").find(raw.front()) != std::string_view::npos;
        // Commas, quotes and line breaks are the same bytes in the code page as in UTF-8.
        const bool quoted = std::any_of(raw.begin(), raw.end(), [](char c) {
            return c == ',' || c == '"' || c == '\r' || c == '\n';
        });
        if (quoted) out += '"';
        if (formula) out += '\'';
        if (!quoted) {
            engine::cp1250::append_utf8(out, raw);
            continue;
        }
        for (std::size_t quote; (quote = raw.find('"')) != std::string_view::npos;) {
            engine::cp1250::append_utf8(out, raw.substr(0, quote + 1));
            out += '"';
            raw.remove_prefix(quote + 1);
        }
        engine::cp1250::append_utf8(out, raw);
        out += '"';
    }
    out += '\n';
}

std::string result_row(std::vector<std::string> cells, const Console& console) {
    if (console.out_is_terminal) {
        for (auto& cell : cells) cell = printable(cell);
    }
    return csv_line(cells);
}

}  // namespace tools

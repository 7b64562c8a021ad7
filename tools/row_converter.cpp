#include "tools/row_converter.h"

#include <algorithm>
#include <stdexcept>

#include "engine/codepage1250.h"
#include "tools/station_layout.h"

namespace tools {
namespace {

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Characters of UTF-8 text (its lead bytes): each takes one byte in a field.
std::size_t characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

RowConverter::RowConverter(const engine::Table& table, const CsvRecord& header,
                           const std::string& csv_name)
    : fields_(table.fields()), blank_(table.blank_record()) {
    auto fail = [&](const std::string& why) {
        return std::runtime_error(csv_name + ":" + std::to_string(header.line) + ": " + why);
    };
    if (!header.error.empty()) throw fail(header.error);

    std::string known;
    for (const auto& f : fields_) known += (known.empty() ? "" : ", ") + f.name;
    for (const std::string& cell : header.cells) {
        std::string name = trimmed(cell);
        auto field = table.field_index(name);
        if (!field) {
            throw fail("unknown column \"" + name + "\" (the table's fields are " + known + ")");
        }
        for (std::size_t earlier : columns_) {
            if (earlier == *field) throw fail("column \"" + name + "\" named twice");
        }
        columns_.push_back(*field);
    }
    auto key = table.field_index(kCallsignField);
    auto column = key ? std::find(columns_.begin(), columns_.end(), *key) : columns_.end();
    if (column == columns_.end()) {
        throw fail(std::string("the header row must name the column ") + kCallsignField);
    }
    key_column_ = static_cast<std::size_t>(column - columns_.begin());
}

ConvertedRow RowConverter::convert(const CsvRecord& row) const {
    ConvertedRow out;
    auto reject = [&](std::string why) {
        out.rejected = std::move(why);
        return std::move(out);
    };
    if (!row.error.empty()) return reject(row.error);
    if (row.cell_count != columns_.size()) {
        return reject("wrong number of cells: " + std::to_string(row.cell_count) + " instead of " +
                      std::to_string(columns_.size()));
    }
    // Control characters are kept: other dBASE programs store them (a tab pasted into an
    // address), export writes them as they are (a cell with a line break quoted), and every
    // station a table holds must come back from its export. Everything shown on a terminal goes
    // through printable(). One thing is refused: a quoted cell that takes in a line reading as
    // a row of its own, which is what a stray quote closed further down makes of the rows
    // between.
    for (std::size_t i = 0; i < columns_.size() && columns_.size() > 1; ++i) {
        const std::string& cell = row.cells[i];
        for (std::size_t end = cell.find('\n'); end != std::string::npos;) {
            const std::size_t next = cell.find('\n', end + 1);
            const std::string_view line = std::string_view(cell).substr(
                end + 1, next == std::string::npos ? next : next - end - 1);
            if (static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1 >=
                columns_.size())
                return reject("quoted " + fields_[columns_[i]].name +
                              " takes in a line that reads as a row of its own");
            end = next;
        }
    }
    // A blank key is legal in the file, but a row without a callsign is no station; most often
    // it is a stray line of separators.
    if (trimmed(row.cells[key_column_]).empty()) return reject("no callsign");

    engine::Record record = blank_;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const engine::FieldInfo& field = fields_[columns_[i]];
        const std::string& cell = row.cells[i];
        if (cell.empty()) continue;
        auto encoded = engine::cp1250::from_utf8(cell, field.length);
        if (encoded.invalid_utf8) return reject(field.name + " is not valid UTF-8");
        if (!encoded.unencodable.empty()) {
            return reject("character \"" + encoded.unencodable + "\" in " + field.name +
                          " is not in code page 1250");
        }
        record.set_raw_field(columns_[i], encoded.bytes);
        if (characters(cell) > field.length) out.cut_fields.push_back(columns_[i]);
    }
    out.record = std::move(record);
    return out;
}

}  // namespace tools

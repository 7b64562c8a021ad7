#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/field_info.h"
#include "engine/record.h"
#include "engine/table.h"
#include "tools/csv.h"

namespace tools {

// What became of one CSV row: its record, or why the row is rejected.
struct ConvertedRow {
    std::optional<engine::Record> record;
    std::string rejected;                 // why, when there is no record
    std::vector<std::size_t> cut_fields;  // table fields whose text was cut to their width
};

// Turns the rows of an import file into records of one table. The header row names a field
// of the table per column, in any order and letter case, each at most once, the callsign
// among them. A row is rejected when it could not be read, has another number of cells than
// the header, has a quoted cell taking in a line that reads as a row of its own, has no
// callsign, or holds text that is not UTF-8 or not in code page 1250; a text longer than its
// field is cut. Control characters are kept, so that an export comes back whole.
class RowConverter {
  public:
    // Maps the header's columns to fields; throws std::runtime_error "CSV_NAME:LINE: why" when
    // they cannot be mapped.
    RowConverter(const engine::Table& table, const CsvRecord& header, const std::string& csv_name);

    // Cells each row must have.
    std::size_t column_count() const { return columns_.size(); }
    // The table field of the callsign.
    std::size_t key_field() const { return columns_[key_column_]; }
    // The row's callsign cell as the file has it.
    const std::string& callsign_cell(const CsvRecord& row) const { return row.cells[key_column_]; }

    // The row's record (whose other fields are blank), or why it is rejected. The row must
    // not be one that ended the input.
    ConvertedRow convert(const CsvRecord& row) const;

  private:
    std::vector<engine::FieldInfo> fields_;  // the table's
    std::vector<std::size_t> columns_;       // the field of each column
    std::size_t key_column_ = 0;
    engine::Record blank_;
};

}  // namespace tools

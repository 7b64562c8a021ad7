#pragma once

#include <cstddef>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// One record of a CSV file as read: its cells, or why it could not be read.
struct CsvRecord {
    std::size_t line = 0;            // line number (1-based) where the record starts
    std::size_t last_line = 0;       // line number where it ends (quoted cells may span lines)
    std::size_t cell_count = 0;      // cells the record has, also those the reader did not keep
    std::vector<std::string> cells;  // unquoted cell texts, bytes as in the file
    std::string error;               // empty when the record is well formed
    bool ends_input = false;         // the error stopped the reading: no record follows
};

// Reads comma-separated records with RFC 4180 quoting: quoted cells may hold commas, quotes
// (doubled) and line breaks. Records end at CRLF or a bare LF; a UTF-8 byte order mark at the
// very start is skipped; empty lines are skipped. A malformed record is returned with an error
// and reading goes on at the next line, so one bad row does not hide the rest.
//
// Memory stays small whatever the input: a record longer than max_record_bytes (quoted line
// breaks included) ends the reading with an error, since such input is no station list (an
// endless stream, or a stray quote that swallows the rest of a large file); and cells past
// the limit set by keep_cells are counted, not kept.
class CsvReader {
  public:
    static constexpr std::size_t kMaxRecordBytes = 64 * 1024;

    explicit CsvReader(std::istream& in, std::size_t max_record_bytes = kMaxRecordBytes);

    // From now on, keep at most `count` cells of each record.
    void keep_cells(std::size_t count) { keep_cells_ = count; }

    // The next record, or nothing at the end of the input (or after an error that ended it).
    std::optional<CsvRecord> next();

  private:
    int get();
    int peek();
    bool skip_rest_of_line();

    std::istream& in_;
    std::size_t max_record_bytes_;
    std::size_t keep_cells_ = std::numeric_limits<std::size_t>::max();
    std::size_t line_ = 1;          // line of the next byte
    std::size_t last_line_ = 1;     // line of the last byte read
    std::size_t record_bytes_ = 0;  // bytes read for the current record
    bool at_start_ = true;
    bool ended_ = false;
};

// Reads every record of a text (for tests and small inputs).
std::vector<CsvRecord> read_csv(std::string_view text,
                                std::size_t max_record_bytes = CsvReader::kMaxRecordBytes);

// One cell, quoted when it holds a comma, a quote or a line break (quotes doubled inside).
std::string csv_cell(std::string_view text);

// The cell with a ' before it when a spreadsheet would take it as a formula: when it begins
// with =, +, -, @, a tab or a carriage return. Spreadsheets show such a cell as the text after
// the '. For files meant for a spreadsheet only: the ' is not removed on import.
std::string spreadsheet_cell(std::string_view text);

// One record: the cells joined by commas, ended by a line feed.
std::string csv_line(const std::vector<std::string>& cells);

}  // namespace tools

#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// One record of a CSV file as read: its cells, or why it could not be read.
struct CsvRecord {
    std::size_t line = 0;            // line number (1-based) where the record starts
    std::vector<std::string> cells;  // unquoted cell texts, bytes as in the file
    std::string error;               // empty when the record is well formed
};

// Reads comma-separated records with RFC 4180 quoting: quoted cells may hold commas, quotes
// (doubled) and line breaks. Records end at CRLF or a bare LF; a UTF-8 byte order mark at the
// very start is skipped; empty lines are skipped. A malformed record is returned with an error
// and reading goes on at the next line, so one bad row does not hide the rest.
class CsvReader {
  public:
    explicit CsvReader(std::istream& in);

    // The next record, or nothing at the end of the input.
    std::optional<CsvRecord> next();

  private:
    int get();
    int peek();
    void skip_rest_of_line();

    std::istream& in_;
    std::size_t line_ = 1;
    bool at_start_ = true;
};

// Reads every record of a text (for tests and small inputs).
std::vector<CsvRecord> read_csv(std::string_view text);

// One cell, quoted when it holds a comma, a quote or a line break (quotes doubled inside).
std::string csv_cell(std::string_view text);

// One record: the cells joined by commas, ended by a line feed.
std::string csv_line(const std::vector<std::string>& cells);

}  // namespace tools

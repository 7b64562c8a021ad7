#include "tests/fuzz/tools/exercise_csv.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/csv.h"
#include "tools/printable.h"

namespace tools::fuzzing {
namespace {

void require(bool promise, const char* what) {
    if (!promise) throw std::logic_error(what);
}

bool has_control_character(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Whether the line a record is written as can carry its cells back: a lone empty cell is an
// empty line, which the reader skips; a byte order mark at the start of a file is dropped; and
// quoting may make a line longer than the limit.
bool writes_back(const std::vector<std::string>& cells, const std::string& line) {
    if (cells.size() == 1 && cells[0].empty()) return false;
    if (cells[0].rfind("\xEF\xBB\xBF", 0) == 0) return false;
    return line.size() <= CsvReader::kMaxRecordBytes;
}

}  // namespace

void exercise_csv(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    CsvReader reader(in);
    std::size_t kept = 0;  // cells kept per record after the header; 0 while there is none
    std::size_t last_line = 0;
    bool ended = false;
    while (auto record = reader.next()) {
        require(!ended, "a record after the one that ended the input");
        require(record->line > last_line, "records out of line order");
        require(record->line <= record->last_line, "a record that ends before it begins");
        require(record->error.empty() || record->cells.empty(), "cells kept with an error");
        require(record->cells.size() <= record->cell_count, "more cells kept than counted");
        require(kept == 0 || record->cells.size() <= kept, "more cells kept than asked for");
        std::size_t size = 0;
        for (const auto& cell : record->cells) size += cell.size();
        require(size <= CsvReader::kMaxRecordBytes, "a record longer than the limit");
        for (const auto& cell : record->cells)
            require(!has_control_character(printable(cell)), "printable() let a control through");

        if (record->error.empty() && record->cells.size() == record->cell_count) {
            const std::string line = csv_line(record->cells);
            if (writes_back(record->cells, line)) {
                auto again = read_csv(line);
                require(again.size() == 1 && again[0].cells == record->cells,
                        "a record that does not read back as it was written");
            }
        }
        if (kept == 0) {
            // As import does: the header's count bounds what later records keep.
            kept = std::max<std::size_t>(record->cell_count, 1);
            reader.keep_cells(kept);
        }
        ended = record->ends_input;
        last_line = record->last_line;
    }
}

}  // namespace tools::fuzzing

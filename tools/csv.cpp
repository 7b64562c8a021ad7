#include "tools/csv.h"

#include <sstream>

namespace tools {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(std::istream& in) : in_(in) {}

int CsvReader::get() {
    int c = in_.get();
    if (c == '\n') ++line_;
    return c;
}

int CsvReader::peek() {
    return in_.peek();
}

void CsvReader::skip_rest_of_line() {
    for (int c = get(); c != EOF && c != '\n'; c = get()) {
    }
}

std::optional<CsvRecord> CsvReader::next() {
    if (at_start_) {
        at_start_ = false;
        // Only a complete mark is dropped; a partial one stays part of the first cell.
        std::string head;
        for (char b : kUtf8Bom) {
            if (peek() != static_cast<unsigned char>(b)) break;
            head.push_back(static_cast<char>(get()));
        }
        if (head.size() != kUtf8Bom.size()) {
            for (auto it = head.rbegin(); it != head.rend(); ++it) in_.putback(*it);
        }
    }

    // Empty lines carry no record.
    for (;;) {
        if (peek() == '\n') {
            get();
        } else if (peek() == '\r') {
            get();
            if (peek() != '\n') {
                in_.putback('\r');
                break;
            }
        } else {
            break;
        }
    }
    if (peek() == EOF) return std::nullopt;

    CsvRecord record;
    record.line = line_;
    std::string cell;
    bool quoted = false;      // inside a quoted cell
    bool was_quoted = false;  // the current cell was quoted and its closing quote seen
    auto fail = [&](std::string why) {
        record.error = std::move(why);
        record.cells.clear();
        skip_rest_of_line();
        return record;
    };

    for (;;) {
        int c = get();
        if (quoted) {
            if (c == EOF) {
                record.error = "quoted cell not closed before the end of the file";
                record.cells.clear();
                return record;
            }
            if (c == '"') {
                if (peek() == '"') {
                    get();
                    cell.push_back('"');
                } else {
                    quoted = false;
                    was_quoted = true;
                }
            } else {
                cell.push_back(static_cast<char>(c));
            }
            continue;
        }
        if (c == ',' || c == '\n' || c == EOF || (c == '\r' && (peek() == '\n' || peek() == EOF))) {
            if (c == '\r') get();
            record.cells.push_back(std::move(cell));
            cell.clear();
            was_quoted = false;
            if (c == ',') continue;
            return record;
        }
        if (was_quoted) return fail("text after the closing quote of a cell");
        if (c == '"') {
            if (!cell.empty()) return fail("quote inside an unquoted cell");
            quoted = true;
            continue;
        }
        cell.push_back(static_cast<char>(c));
    }
}

std::vector<CsvRecord> read_csv(std::string_view text) {
    std::istringstream in{std::string(text)};
    CsvReader reader(in);
    std::vector<CsvRecord> records;
    while (auto record = reader.next()) records.push_back(std::move(*record));
    return records;
}

std::string csv_cell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string csv_line(const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out.push_back(',');
        out += csv_cell(cells[i]);
    }
    out.push_back('\n');
    return out;
}

}  // namespace tools

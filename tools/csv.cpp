/*
 * Reads and writes comma-separated text. The reader pulls bytes one at a time through get, which
 * counts the bytes of the current record and tracks line numbers, and next assembles one record
 * per call after skipping a leading byte order mark and empty lines. A malformed record skips to
 * the end of its line and comes back with an error, while a record over the byte limit ends all
 * reading. The writing helpers quote a cell only when needed and join cells into one line.
 */
#include "tools/csv.h"

#include <sstream>

namespace tools {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(std::istream& in, std::size_t max_record_bytes)
    : in_(in), max_record_bytes_(max_record_bytes) {}

int CsvReader::get() {
    int c = in_.get();
    if (c == EOF) return c;
    ++record_bytes_;
    last_line_ = line_;
    if (c == '\n') ++line_;
    return c;
}

int CsvReader::peek() {
    return in_.peek();
}

// False when the line is longer than a record may be.
bool CsvReader::skip_rest_of_line() {
    for (int c = get(); c != EOF && c != '\n'; c = get()) {
        // The limit is checked after each byte, so a line that passes it stops here instead of
        // being skipped to its end.
        if (record_bytes_ > max_record_bytes_) return false;
    }
    return true;
}

std::optional<CsvRecord> CsvReader::next() {
    if (ended_) return std::nullopt;
    if (at_start_) {
        at_start_ = false;
        // Only a complete mark is dropped; a partial one stays part of the first cell.
        std::string head;
        for (char b : kUtf8Bom) {
            if (peek() != static_cast<unsigned char>(b)) break;
            head.push_back(static_cast<char>(get()));
        }
        // A partial mark is pushed back last byte first, so the stream yields it again in its
        // original order.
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
                // A lone carriage return is not an empty line; it is put back so the record starts
                // with it.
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
    // The count restarts here, so skipped empty lines do not count toward the record's limit.
    record_bytes_ = 0;
    std::string cell;
    bool quoted = false;      // inside a quoted cell
    bool was_quoted = false;  // the current cell was quoted and its closing quote seen
    std::size_t quote_line = 0;
    auto finish = [&](std::string why) {
        record.error = std::move(why);
        record.cells.clear();
        record.last_line = last_line_;
        return record;
    };
    auto too_long = [&] {
        ended_ = true;
        record.ends_input = true;
        std::string why = "row longer than " + std::to_string(max_record_bytes_) + " bytes";
        if (quoted) {
            why += " (lines " + std::to_string(record.line) + " to " + std::to_string(last_line_) +
                   "): the quote that opens a cell on line " + std::to_string(quote_line) +
                   " is not closed";
        } else {
            why += "; the file is not a list of stations";
        }
        return finish(why + "; nothing after it was read");
    };
    auto fail = [&](std::string why) {
        // A bad row that passes the limit before its line ends becomes a too-long row and stops
        // all reading.
        if (!skip_rest_of_line()) return too_long();
        return finish(std::move(why));
    };
    auto end_cell = [&] {
        // Cells past keep_cells_ are dropped but still counted in cell_count.
        if (record.cells.size() < keep_cells_) record.cells.push_back(std::move(cell));
        ++record.cell_count;
        cell.clear();
        was_quoted = false;
    };

    for (;;) {
        int c = get();
        if (record_bytes_ > max_record_bytes_) return too_long();
        if (quoted) {
            if (c == EOF) {
                return finish("the quote that opens a cell on line " + std::to_string(quote_line) +
                              " is not closed: lines " + std::to_string(quote_line) + " to " +
                              std::to_string(last_line_) + ", the end of the file, were read as " +
                              "one cell");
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
        // A carriage return ends the record only before a line feed or at the end of input;
        // anywhere else it is kept as a byte of the cell.
        if (c == ',' || c == '\n' || c == EOF || (c == '\r' && (peek() == '\n' || peek() == EOF))) {
            if (c == '\r') get();
            end_cell();
            if (c == ',') continue;
            record.last_line = last_line_;
            return record;
        }
        if (was_quoted) return fail("text after the closing quote of a cell");
        if (c == '"') {
            // A quote opens a cell only as its first byte; for ab"c the quote fails here.
            if (!cell.empty()) return fail("quote inside an unquoted cell");
            quoted = true;
            quote_line = last_line_;
            continue;
        }
        cell.push_back(static_cast<char>(c));
    }
}

std::vector<CsvRecord> read_csv(std::string_view text, std::size_t max_record_bytes) {
    std::istringstream in{std::string(text)};
    CsvReader reader(in, max_record_bytes);
    std::vector<CsvRecord> records;
    while (auto record = reader.next()) records.push_back(std::move(*record));
    return records;
}

std::string csv_cell(std::string_view text) {
    // A cell without comma, quote or line break is written as it stands; a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string spreadsheet_cell(std::string_view text) {
    // For example -5 becomes '-5; an empty text is returned unchanged.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        return std::string(1, '\'').append(text);
    return std::string(text);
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

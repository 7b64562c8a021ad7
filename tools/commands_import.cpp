#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "engine/codepage1250.h"
#include "engine/engine_error.h"
#include "engine/table.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/csv.h"
#include "tools/printable.h"
#include "tools/progress.h"
#include "tools/station_layout.h"
#include "tools/table_access.h"

namespace tools {
namespace {

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The table field each column of the CSV file goes to.
std::vector<std::size_t> map_columns(const engine::Table& table, const CsvRecord& header,
                                     const std::string& csv_name) {
    auto fail = [&](const std::string& why) {
        return std::runtime_error(csv_name + ":" + std::to_string(header.line) + ": " + why);
    };
    if (!header.error.empty()) throw fail(header.error);

    std::string known;
    for (const auto& f : table.fields()) known += (known.empty() ? "" : ", ") + f.name;
    std::vector<std::size_t> columns;
    for (const std::string& cell : header.cells) {
        std::string name = trimmed(cell);
        auto field = table.field_index(name);
        if (!field) {
            throw fail("unknown column \"" + name + "\" (the table's fields are " + known + ")");
        }
        for (std::size_t earlier : columns) {
            if (earlier == *field) throw fail("column \"" + name + "\" named twice");
        }
        columns.push_back(*field);
    }
    auto key = table.field_index(kCallsignField);
    if (!key || std::find(columns.begin(), columns.end(), *key) == columns.end()) {
        throw fail(std::string("the header row must name the column ") + kCallsignField);
    }
    return columns;
}

// The first control character (U+0000-U+001F, U+007F) of a cell, if any. The program shows
// fields on one line and other software prints them as they are, so none may be stored.
std::optional<char> control_character(const std::string& cell) {
    for (char c : cell) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return c;
    }
    return std::nullopt;
}

std::string code_point_name(char c) {
    static const char digits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return std::string("U+00") + digits[byte >> 4] + digits[byte & 15];
}

// Rows written between two syncs of the files.
constexpr std::size_t kRowsPerBatch = 1000;

struct ImportCounts {
    std::uint64_t added = 0;
    std::uint64_t rejected = 0;
    std::uint64_t cut = 0;
};

std::string summary(const ImportCounts& n) {
    auto plural = [](std::uint64_t count, const char* one, const char* many) {
        return std::to_string(count) + " " + (count == 1 ? one : many);
    };
    return plural(n.added, "station added", "stations added") + ", " +
           plural(n.rejected, "row rejected", "rows rejected") + ", " +
           plural(n.cut, "text cut", "texts cut");
}

}  // namespace

int run_import(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("import");
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 2, usage_line(self));
    const std::string& table_path = line.positional[0];
    const std::string& csv_path = line.positional[1];

    std::ifstream in(csv_path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + csv_path + ": " + std::strerror(errno));
    // A folder opens like a file and then fails at the first read.
    if (std::filesystem::is_directory(csv_path)) {
        throw std::runtime_error("cannot read " + csv_path + ": it is a folder");
    }
    engine::Table table = open_for_writing(table_path);

    CsvReader reader(in);
    auto header = reader.next();
    if (!header)
        throw std::runtime_error(csv_path + " is empty; its first row must name the fields");
    const std::vector<std::size_t> columns = map_columns(table, *header, csv_path);
    // Cells past the header's are only counted: a row of a million commas costs no memory.
    reader.keep_cells(columns.size());
    const std::size_t key_column = static_cast<std::size_t>(
        std::find(columns.begin(), columns.end(), *table.field_index(kCallsignField)) -
        columns.begin());

    ImportCounts counts;
    Progress progress(console.err, console.err_is_terminal, "import: lines read");
    std::size_t line_no = header->line;
    // Rows go in batches that sync once: a sync per row makes large files crawl. Each batch
    // locks out other writers, such as a running program posting an edit, so batches stay short.
    std::optional<engine::Table::WriteBatch> batch;
    std::size_t rows_in_batch = 0;
    try {
        while (auto row = reader.next()) {
            line_no = row->line;
            progress.update(line_no);
            auto where = csv_path + ":" + std::to_string(line_no) + ": ";
            auto reject = [&](const std::string& why) {
                progress.finish();
                console.err << printable(where + "rejected: " + why) << '\n';
                ++counts.rejected;
            };
            if (row->ends_input) throw std::runtime_error(where + row->error);
            if (!row->error.empty()) {
                reject(row->error);
                continue;
            }
            if (row->cell_count != columns.size()) {
                reject("wrong number of cells: " + std::to_string(row->cell_count) +
                       " instead of " + std::to_string(columns.size()));
                continue;
            }
            std::string control;
            for (std::size_t i = 0; i < columns.size() && control.empty(); ++i) {
                if (auto c = control_character(row->cells[i])) {
                    control = "control character " + code_point_name(*c) + " in " +
                              table.fields()[columns[i]].name;
                }
            }
            if (!control.empty()) {
                reject(control);
                continue;
            }

            // A blank key is legal in the file, but a row without a callsign is no station;
            // most often it is a stray line of separators.
            if (trimmed(row->cells[key_column]).empty()) {
                reject("no callsign");
                continue;
            }

            engine::Record record = table.blank_record();
            std::vector<std::size_t> cut_fields;
            std::string problem;
            for (std::size_t i = 0; i < columns.size() && problem.empty(); ++i) {
                const engine::FieldInfo& field = table.fields()[columns[i]];
                auto encoded = engine::cp1250::from_utf8(row->cells[i], field.length);
                if (encoded.invalid_utf8) {
                    problem = field.name + " is not valid UTF-8";
                } else if (!encoded.unencodable.empty()) {
                    problem = "character \"" + encoded.unencodable + "\" in " + field.name +
                              " is not in code page 1250";
                } else if (record.set(columns[i], row->cells[i])) {
                    cut_fields.push_back(columns[i]);
                }
            }
            if (!problem.empty()) {
                reject(problem);
                continue;
            }
            if (!batch) {
                batch.emplace(table);
                rows_in_batch = 0;
            }
            try {
                table.append(record);
            } catch (const engine::EDBEngineError& e) {
                if (e.code() != engine::ErrorCode::KeyViolation) throw;
                reject("duplicate callsign \"" + row->cells[key_column] + "\"");
                continue;
            }
            ++counts.added;
            if (++rows_in_batch == kRowsPerBatch) {
                batch->commit();
                batch.reset();
            }
            for (std::size_t field : cut_fields) {
                progress.finish();
                console.err << printable(where + table.fields()[field].name + " cut to " +
                                         std::to_string(int(table.fields()[field].length)) +
                                         " characters")
                            << '\n';
                ++counts.cut;
            }
        }
        if (batch) batch->commit();
    } catch (...) {
        batch.reset();  // what went in stays, synced
        progress.finish();
        console.err << "import: stopped at line " << line_no << ": " << summary(counts) << '\n';
        throw;
    }
    if (in.bad()) throw std::runtime_error("cannot read " + csv_path + " to its end");
    progress.finish();
    console.err << "import: " << summary(counts) << '\n';
    return counts.rejected == 0 ? kExitOk : kExitFindings;
}

}  // namespace tools

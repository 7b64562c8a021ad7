#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/record_batch.h"
#include "engine/table.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/csv.h"
#include "tools/input_file.h"
#include "tools/printable.h"
#include "tools/progress.h"
#include "tools/row_converter.h"
#include "tools/table_access.h"

namespace tools {
namespace {

// Rows are read and converted without holding the table, then written in one go: the table is
// locked against other writers only while a chunk is written. A chunk ends at this many bytes
// of records (a million stations) or this many messages held for it, so the memory an import
// takes stays bounded whatever the file.
constexpr std::size_t kChunkRecordBytes = 96 << 20;
// What a chunk holds before it takes its whole size.
constexpr std::size_t kFirstRecordBytes = 1 << 20;
constexpr std::size_t kChunkMessages = 1 << 16;

struct ImportCounts {
    std::uint64_t added = 0;
    std::uint64_t rejected = 0;
    std::uint64_t cut = 0;
    std::uint64_t left_unindexed = 0;  // records found without their keys, left as they were
};

std::string summary(const ImportCounts& n) {
    auto plural = [](std::uint64_t count, const char* one, const char* many) {
        return std::to_string(count) + " " + (count == 1 ? one : many);
    };
    return plural(n.added, "station added", "stations added") + ", " +
           plural(n.rejected, "row rejected", "rows rejected") + ", " +
           plural(n.cut, "text cut", "texts cut");
}

// Rows read but not yet written, and what is to be said about them. The messages go out when
// the chunk is written, in line order: a row's fate is known only then (a callsign may be
// taken meanwhile, by another row or another program).
class Chunk {
  public:
    Chunk(engine::Table& table, const RowConverter& rows, std::string csv_name)
        : table_(table),
          rows_(rows),
          csv_name_(std::move(csv_name)),
          records_(table.blank_record().layout()) {
        records_.reserve(kFirstRecordBytes / record_length() + 1);
    }

    void reject(std::size_t line, std::string why) { rejected_.push_back({line, std::move(why)}); }

    void add(const CsvRecord& row, ConvertedRow converted) {
        // A small import takes little; once its first MiB is full, the chunk's whole size at
        // once: grown by doubling, it would hold the records twice.
        if (records_.byte_size() + record_length() > kFirstRecordBytes &&
            records_.byte_size() <= kFirstRecordBytes)
            records_.reserve(kChunkRecordBytes / record_length() + 1);
        const std::size_t index = lines_.size();
        records_.add(*converted.record);
        lines_.push_back(row.line);
        for (std::size_t field : converted.cut_fields) cuts_.push_back({index, field});
        // The message of a refused callsign quotes the cell; most cells are what the record
        // gives back, and only the others are kept.
        const std::string& cell = rows_.callsign_cell(row);
        if (converted.record->get(rows_.key_field()).value_or("") != cell)
            callsign_cells_.push_back({index, cell});
    }

    std::size_t record_length() const { return records_.layout()->record_length; }

    bool full() const {
        return records_.byte_size() >= kChunkRecordBytes ||
               rejected_.size() + cuts_.size() >= kChunkMessages;
    }

    // Writes the records and says what became of each row. When writing fails, what was
    // decided before the failure is said and counted, and the error goes on.
    void write(Console& console, Progress& progress, ImportCounts& counts) {
        std::vector<std::uint32_t> recnos;
        try {
            if (!records_.empty()) table_.append_all(records_, recnos);
        } catch (...) {
            report(recnos, console, progress, counts);
            tell_notes(console, progress, counts);
            throw;
        }
        report(recnos, console, progress, counts);
        tell_notes(console, progress, counts);
    }

  private:
    // Records the table counted without indexing them (an import cut short, another
    // program's appends) whose callsign another station holds: they stay out of the index.
    void tell_notes(Console& console, Progress& progress, ImportCounts& counts) {
        for (const std::string& note : table_.take_notes()) {
            progress.finish();
            console.err << printable("import: " + note) << '\n';
            ++counts.left_unindexed;
        }
    }

  public:
  private:
    struct Rejected {
        std::size_t line;
        std::string why;
    };
    struct Cut {
        std::size_t record, field;
    };
    struct CallsignCell {
        std::size_t record;
        std::string text;
    };

    void report(const std::vector<std::uint32_t>& recnos, Console& console, Progress& progress,
                ImportCounts& counts) {
        auto say = [&](std::size_t line, const std::string& text) {
            progress.finish();
            console.err << printable(csv_name_ + ":" + std::to_string(line) + ": " + text) << '\n';
        };
        auto next_rejected = rejected_.begin();
        auto rejected_before = [&](std::size_t line) {
            for (; next_rejected != rejected_.end() && next_rejected->line < line;
                 ++next_rejected) {
                say(next_rejected->line, "rejected: " + next_rejected->why);
                ++counts.rejected;
            }
        };
        auto next_cut = cuts_.begin();
        auto next_cell = callsign_cells_.begin();
        const auto& fields = table_.fields();
        for (std::size_t i = 0; i < recnos.size(); ++i) {
            rejected_before(lines_[i]);
            const bool added = recnos[i] != 0;
            if (added) {
                ++counts.added;
            } else {
                while (next_cell != callsign_cells_.end() && next_cell->record < i) ++next_cell;
                const std::string cell =
                    next_cell != callsign_cells_.end() && next_cell->record == i
                        ? next_cell->text
                        : engine::Record(records_.layout(), std::string(records_.record(i)))
                              .get(rows_.key_field())
                              .value_or("");
                say(lines_[i], "rejected: duplicate callsign \"" + cell + "\"");
                ++counts.rejected;
            }
            for (; next_cut != cuts_.end() && next_cut->record == i; ++next_cut) {
                if (!added) continue;
                const engine::FieldInfo& field = fields[next_cut->field];
                say(lines_[i],
                    field.name + " cut to " + std::to_string(int(field.length)) + " characters");
                ++counts.cut;
            }
        }
        // Rows rejected as they were read are rejected whatever became of the others.
        rejected_before(SIZE_MAX);
        records_.clear();
        lines_.clear();
        rejected_.clear();
        cuts_.clear();
        callsign_cells_.clear();
    }

    engine::Table& table_;
    const RowConverter& rows_;
    std::string csv_name_;
    engine::RecordBatch records_;
    std::vector<std::size_t> lines_;  // of each record
    std::vector<Rejected> rejected_;  // rows rejected as they were read
    std::vector<Cut> cuts_;
    std::vector<CallsignCell> callsign_cells_;
};

// A rejected row that ran over several lines (a quoted cell with line breaks, or a stray quote
// closed further down) names them all, so that no line it took in goes unmentioned.
std::string with_lines_taken(const CsvRecord& row, std::string why) {
    if (row.last_line == row.line) return why;
    const std::string lines =
        "lines " + std::to_string(row.line) + " to " + std::to_string(row.last_line);
    // The reader's own report of an unclosed quote names them already.
    if (why.find(lines) == std::string::npos) why += " (the row takes in " + lines + ")";
    return why;
}

}  // namespace

int run_import(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("import");
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 2, usage_line(self));
    const std::string& table_path = line.positional[0];
    InputFile input(line.positional[1]);
    const std::string csv_path = input.name();
    engine::Table table = open_for_writing(table_path);

    CsvReader reader(input.stream());
    auto header = reader.next();
    if (!header)
        throw std::runtime_error(csv_path + " is empty; its first row must name the fields");
    const RowConverter rows(table, *header, csv_path);
    // Cells past the header's are only counted: a row of a million commas costs no memory.
    reader.keep_cells(rows.column_count());

    ImportCounts counts;
    Progress progress(console.err, console.err_is_terminal, "import: lines read");
    std::size_t line_no = header->line;
    Chunk chunk(table, rows, csv_path);
    try {
        while (auto row = reader.next()) {
            line_no = row->line;
            progress.update(line_no);
            if (row->ends_input) {
                // What came before goes in.
                chunk.write(console, progress, counts);
                throw std::runtime_error(csv_path + ":" + std::to_string(line_no) + ": " +
                                         row->error);
            }
            ConvertedRow converted = rows.convert(*row);
            if (converted.record)
                chunk.add(*row, std::move(converted));
            else
                chunk.reject(row->line, with_lines_taken(*row, std::move(converted.rejected)));
            if (chunk.full()) chunk.write(console, progress, counts);
        }
        chunk.write(console, progress, counts);
    } catch (...) {
        progress.finish();
        console.err << "import: stopped at line " << line_no << ": " << summary(counts) << '\n';
        throw;
    }
    if (input.stream().bad()) throw std::runtime_error("cannot read " + csv_path + " to its end");
    progress.finish();
    console.err << "import: " << summary(counts) << '\n';
    return counts.rejected == 0 && counts.left_unindexed == 0 ? kExitOk : kExitFindings;
}

}  // namespace tools

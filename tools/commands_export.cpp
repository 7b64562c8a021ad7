#include <string>
#include <vector>

#include "engine/index_cursor.h"
#include "engine/table.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/csv.h"
#include "tools/printable.h"
#include "tools/progress.h"
#include "tools/table_access.h"

namespace tools {
namespace {

// Records named one by one in each kind of warning; past this (a table of holes, an index
// pointing everywhere at one record) the closing line gives the count, and check the details.
constexpr std::uint64_t kNamedAtMost = 1000;

}  // namespace

int run_export(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("export");
    CommandLine line = parse_command_line(args, {}, {"spreadsheet"});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));
    const bool spreadsheet = line.flag("spreadsheet");

    engine::Table table = engine::Table::open(line.positional[0]);
    const engine::TagHandle tag = callsign_tag(table);
    engine::IndexCursor cursor = table.cursor(tag);
    auto write = [&](std::vector<std::string> cells) {
        if (spreadsheet) {
            for (auto& cell : cells) cell = spreadsheet_cell(cell);
        }
        console.out << result_row(std::move(cells), console);
    };
    auto warn = [&](const std::string& text) {
        console.err << printable("export: " + text) << '\n';
    };
    write(field_names(table));
    Progress progress(console.err, console.err_is_terminal, "export: stations written",
                      table.record_count());

    // The index gives the order. An export is a user's backup, so every live station must go
    // out even when the index has lost some: those the walk did not reach follow, in record
    // order, each named on standard error.
    std::vector<bool> written(std::size_t{table.record_count()} + 1);
    std::uint64_t count = 0;
    std::uint64_t repeated = 0;
    for (bool more = cursor.first(); more; more = cursor.next()) {
        const std::uint32_t recno = cursor.entry().recno;
        if (recno >= written.size()) written.resize(std::size_t{recno} + 1);
        if (written[recno]) {
            if (++repeated <= kNamedAtMost) {
                progress.finish();
                warn("the index holds record " + std::to_string(recno) + " twice; written once");
            }
            continue;
        }
        written[recno] = true;
        write(record_cells(table.read(recno)));
        progress.update(++count);
    }
    std::uint64_t unindexed = 0;
    for (std::uint32_t recno = 1; recno <= table.record_count(); ++recno) {
        if (written[recno]) continue;
        engine::Record record = table.read(recno);
        if (record.deleted()) continue;
        if (++unindexed <= kNamedAtMost) {
            progress.finish();
            warn("record " + std::to_string(recno) + " (" + record.get(tag.key_field).value_or("") +
                 ") is missing from the index; written after the indexed stations");
        }
        write(record_cells(record));
        progress.update(++count);
    }
    progress.finish();
    if (unindexed > 0) {
        std::string closing = std::to_string(unindexed) +
                              (unindexed == 1 ? " live station was" : " live stations were") +
                              " missing from the index and written at the end";
        if (unindexed > kNamedAtMost)
            closing += " (the first " + std::to_string(kNamedAtMost) + " are named above)";
        warn(closing + "; eterspis-table reindex " + line.positional[0] + " rebuilds the index");
    }
    return repeated + unindexed == 0 ? kExitOk : kExitFindings;
}

}  // namespace tools

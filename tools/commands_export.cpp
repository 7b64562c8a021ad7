#include "engine/index_cursor.h"
#include "engine/table.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/csv.h"
#include "tools/progress.h"
#include "tools/table_access.h"

namespace tools {

int run_export(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("export");
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));

    engine::Table table = engine::Table::open(line.positional[0]);
    engine::IndexCursor cursor = table.cursor(callsign_tag(table));
    console.out << csv_line(field_names(table));
    Progress progress(console.err, console.err_is_terminal, "export: stations written",
                      table.record_count());
    std::uint64_t written = 0;
    for (bool more = cursor.first(); more; more = cursor.next()) {
        console.out << csv_line(record_cells(table.read(cursor.entry().recno)));
        progress.update(++written);
    }
    progress.finish();
    return kExitOk;
}

}  // namespace tools

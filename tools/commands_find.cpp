/*
 * Looks up one station by callsign in a table and prints its record as a result row; when no
 * station matches, nothing is printed and only the exit code tells.
 */
#include "engine/table.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/csv.h"
#include "tools/station_layout.h"
#include "tools/table_access.h"

namespace tools {

int run_find(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("find");
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 2, usage_line(self));

    engine::Table table = engine::Table::open(line.positional[0]);
    auto field = table.field_index(kCallsignField);
    if (!field) {
        throw std::runtime_error(line.positional[0] + " has no field " + kCallsignField);
    }
    // The lookup goes through the table's callsign tag and ignores letter case; the second
    // positional argument is the callsign searched for.
    auto found = table.locate_case_insensitive(callsign_tag(table), *field, line.positional[1]);
    if (!found) return kExitFindings;
    console.out << result_row(record_cells(table.read(found->recno)), console);
    return kExitOk;
}

}  // namespace tools

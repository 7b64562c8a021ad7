/*
 * Runs the delete subcommand. It parses the record number, opens the table for writing, requires
 * the callsign tag, checks the number against the record count and then asks the engine to remove
 * the record. The outcome is printed with the record's callsign.
 */
#include <stdexcept>
#include <string>

#include "engine/table.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/printable.h"
#include "tools/table_access.h"

namespace tools {

int run_delete(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("delete");
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 2, usage_line(self));
    const std::uint64_t recno = parse_count(line.positional[1], "RECNO");

    engine::Table table = open_for_writing(line.positional[0]);
    const engine::TagHandle tag = callsign_tag(table);
    // Numbers count from 1, so a table of 5 records accepts 1 to 5; 0 and 6 are refused here.
    if (recno == 0 || recno > table.record_count()) {
        throw std::runtime_error("there is no record " + std::to_string(recno) + "; " +
                                 line.positional[0] + " holds records 1 to " +
                                 std::to_string(table.record_count()));
    }
    // recno is at most record_count() at this point, so the narrowing keeps its value.
    const auto number = static_cast<std::uint32_t>(recno);
    // A blank callsign field prints as "record 7 ()".
    const std::string callsign = table.read(number).get(tag.key_field).value_or("");
    const std::string what = "record " + std::to_string(recno) + " (" + callsign + ")";
    // The engine takes the record lock, so a station being edited in the program is left alone.
    if (!table.remove(number)) {
        console.err << printable("delete: " + what + " was already deleted") << '\n';
        return kExitFindings;
    }
    console.out << printable("deleted " + what) << '\n';
    return kExitOk;
}

}  // namespace tools

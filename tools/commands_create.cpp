/*
 * Runs the create subcommand: one positional path, no options; engine::create builds the table
 * with the station fields and callsign tag, and its errors propagate as exceptions.
 */
#include "engine/table_admin.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/station_layout.h"

namespace tools {

int run_create(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("create");
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));
    engine::create(line.positional[0], station_fields(), station_tag());
    return kExitOk;
}

}  // namespace tools

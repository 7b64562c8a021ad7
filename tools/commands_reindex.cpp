#include "engine/table_admin.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/progress.h"

namespace tools {

int run_reindex(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("reindex");
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));
    SlowCallNotice notice(console.err, "reindex: rebuilding the index from the records");
    engine::reindex(line.positional[0]);
    return kExitOk;
}

}  // namespace tools

#include "engine/engine_error.h"
#include "engine/table_admin.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/progress.h"
#include "tools/station_layout.h"

namespace tools {

int run_reindex(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("reindex");
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));
    SlowCallNotice notice(console.err, "reindex: rebuilding the index from the records");
    try {
        engine::reindex(line.positional[0]);
    } catch (const engine::EDBEngineError& error) {
        // Without a readable index there are no tag definitions to keep: build the station
        // table's own tag afresh.
        const auto code = error.code();
        if (code != engine::ErrorCode::IndexNotFound && code != engine::ErrorCode::IndexCorrupt &&
            code != engine::ErrorCode::HeaderCorrupt)
            throw;
        engine::reindex(line.positional[0], station_tag());
        console.err << "reindex: the index was missing or unreadable; made the ZNAK tag anew\n";
    }
    return kExitOk;
}

}  // namespace tools

/*
 * Rebuilds a table's index from its records, falling back to a fresh station tag when the old
 * index cannot be read, then reports what the rebuild changed. Duplicate keys are listed on
 * standard output, one line per key, and make the command return findings; every other report goes
 * to standard error.
 */
#include "engine/engine_error.h"
#include "engine/table_admin.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/printable.h"
#include "tools/progress.h"
#include "tools/station_layout.h"

namespace tools {

int run_reindex(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("reindex");
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));
    const std::string& table = line.positional[0];
    SlowCallNotice notice(console.err, "reindex: rebuilding the index from the records");
    engine::ReindexReport report;
    try {
        report = engine::reindex(table);
    } catch (const engine::EDBEngineError& error) {
        // Without a readable index there are no tag definitions to keep: build the station
        // table's own tag afresh.
        const auto code = error.code();
        // Only a missing or unreadable index, or a corrupt header, leads to the fallback; any
        // other engine error propagates unchanged.
        if (code != engine::ErrorCode::IndexNotFound && code != engine::ErrorCode::IndexCorrupt &&
            code != engine::ErrorCode::HeaderCorrupt)
            throw;
        report = engine::reindex(table, station_tag());
        if (report.index_named_again)
            console.err << "reindex: the table no longer named its index: another program saved "
                           "it; made the ZNAK tag anew and the table names the index again\n";
        else
            console.err << "reindex: the index was missing or unreadable; made the ZNAK tag anew\n";
    }
    if (report.code_page_declared)
        console.err << "reindex: the table declared no code page; it now declares Windows-1250, "
                       "so that other programs read its letters right\n";
    if (report.count_restored) {
        // count_restored holds the old count and the number of whole records found, for example
        // 1000 and 998 when the file ends two records short of its count.
        const auto [from, to] = *report.count_restored;
        console.err << "reindex: the record count was " << from << "; the file holds " << to
                    << " whole records, so the count is now " << to << '\n';
    }
    // Each duplicate names the record that stays indexed and the record numbers left out, printed
    // for example as "record 5 is indexed; left out: 9 12".
    for (const auto& twice : report.duplicates) {
        console.out << "duplicate key: tag " << printable(twice.tag) << ", '"
                    << printable(twice.key) << "': record " << twice.indexed
                    << " is indexed; left out:";
        for (uint32_t recno : twice.left_out) console.out << ' ' << recno;
        console.out << '\n';
    }
    // Duplicates are the one outcome that returns findings; the code page and count repairs still
    // exit OK.
    if (!report.duplicates.empty()) {
        console.err << "reindex: " << report.duplicates.size()
                    << (report.duplicates.size() == 1 ? " key is" : " keys are")
                    << " held by more than one live record; keep one of each with: "
                       "eterspis-table delete "
                    << printable(table) << " RECNO\n";
        return kExitFindings;
    }
    return kExitOk;
}

}  // namespace tools

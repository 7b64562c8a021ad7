#include <string>
#include <vector>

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
// Bytes of rows written to standard output at once.
constexpr std::size_t kOutputBytes = 1 << 16;

}  // namespace

int run_export(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("export");
    CommandLine line = parse_command_line(args, {}, {"spreadsheet"});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));
    const bool spreadsheet = line.flag("spreadsheet");

    engine::Table table = engine::Table::open(line.positional[0]);
    const engine::TagHandle tag = callsign_tag(table);
    // Rows are gathered and written in large pieces.
    std::string rows;
    auto flush = [&] {
        console.out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
        rows.clear();
    };
    auto write = [&](const engine::Record& record) {
        append_result_row(rows, record, console, spreadsheet);
        if (rows.size() >= kOutputBytes) flush();
    };
    auto warn = [&](const std::string& text) {
        flush();
        console.err << printable("export: " + text) << '\n';
    };
    {
        std::vector<std::string> names = field_names(table);
        if (spreadsheet) {
            for (auto& name : names) name = spreadsheet_cell(name);
        }
        rows += result_row(std::move(names), console);
    }
    Progress progress(console.err, console.err_is_terminal, "export: stations written",
                      table.record_count());

    // An export takes no lock, so that writers never wait for it. Another program adding
    // stations meanwhile counts its records before their keys are in the index, so what looks
    // lost is called lost only when nobody wrote while the export ran; records counted after
    // it began are left to the next export.
    const engine::WriteState before = table.write_state();
    const std::uint32_t count_at_start = table.record_count();

    // The index gives the order. An export is a user's backup, so every live station must go
    // out even when the index has lost some: those the walk did not reach follow, in record
    // order, each named on standard error.
    std::vector<bool> written(std::size_t{count_at_start} + 1);
    std::uint64_t count = 0;
    std::uint64_t repeated = 0;
    table.scan_tag(tag, [&](std::uint32_t recno, const engine::Record& record) {
        if (recno >= written.size()) written.resize(std::size_t{recno} + 1);
        if (written[recno]) {
            if (++repeated <= kNamedAtMost) {
                progress.finish();
                warn("the index holds record " + std::to_string(recno) + " twice; written once");
            }
            return true;
        }
        written[recno] = true;
        write(record);
        progress.update(++count);
        return true;
    });
    std::uint64_t unindexed = 0;
    table.scan_records([&](std::uint32_t recno, const engine::Record& record) {
        if (recno > count_at_start) return false;
        if ((recno < written.size() && written[recno]) || record.deleted()) return true;
        if (++unindexed <= kNamedAtMost && !before.writer_at_work) {
            progress.finish();
            warn("record " + std::to_string(recno) + " (" + record.get(tag.key_field).value_or("") +
                 ") is missing from the index; written after the indexed stations");
        }
        write(record);
        progress.update(++count);
        return true;
    });
    flush();
    progress.finish();
    const std::string& path = line.positional[0];
    if (!table.write_state().quiet_since(before)) {
        if (unindexed + repeated > 0)
            warn(std::to_string(unindexed + repeated) +
                 (unindexed + repeated == 1 ? " station" : " stations") +
                 " did not match the index while another program wrote the table; every live "
                 "station counted when the export began was written. eterspis-table check " +
                 path + " tells whether the index lacks any, once the other program is done");
        return kExitOk;
    }
    if (unindexed > 0) {
        std::string closing = std::to_string(unindexed) +
                              (unindexed == 1 ? " live station was" : " live stations were") +
                              " missing from the index and written at the end";
        if (unindexed > kNamedAtMost)
            closing += " (the first " + std::to_string(kNamedAtMost) + " are named above)";
        warn(closing + "; eterspis-table reindex " + path + " rebuilds the index");
    }
    const std::uint32_t past = table.records_past_count();
    if (past > 0)
        warn(std::to_string(past) + (past == 1 ? " whole record lies" : " whole records lie") +
             " past the record count and " + (past == 1 ? "was" : "were") +
             " not written: an append was cut short; eterspis-table reindex " + path +
             " counts them in");
    return repeated + unindexed + past == 0 ? kExitOk : kExitFindings;
}

}  // namespace tools

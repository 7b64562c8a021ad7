#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/csv.h"
#include "tools/printable.h"
#include "tools/progress.h"
#include "tools/station_layout.h"
#include "tools/table_access.h"

namespace tools {
namespace {

// Records named one by one in each kind of warning; past this (a table of holes, an index
// pointing everywhere at one record) the closing line gives the count, and check the details.
constexpr std::uint64_t kNamedAtMost = 1000;
// Bytes of rows written to standard output at once.
constexpr std::size_t kOutputBytes = 1 << 16;

std::string stations(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " station" : " stations");
}

}  // namespace

int run_export(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("export");
    CommandLine line = parse_command_line(args, {}, {"spreadsheet"});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));
    const bool spreadsheet = line.flag("spreadsheet");
    const std::string& path = line.positional[0];

    // An export is a user's backup, and one who may not rebuild the index must still be able
    // to make one: when the index cannot be used, the stations go out in record order, with a
    // word why, and the export does not end in success.
    std::optional<std::string> record_order;  // why the index does not give the order
    std::optional<engine::Table> opened;
    try {
        opened.emplace(engine::Table::open(path));
    } catch (const engine::EDBEngineError& error) {
        try {
            opened.emplace(engine::Table::open_for_backup(path));
        } catch (const engine::EDBEngineError&) {
            throw error;
        }
        record_order = one_line(error.what());
    }
    engine::Table& table = *opened;
    const std::optional<engine::TagHandle> tag = table.find_tag(kCallsignTag);
    if (!tag && !record_order)
        record_order = table.read_only_reason().value_or(
            std::string("Index does not exist. Index: ") + kCallsignTag);
    const std::size_t key_field = table.field_index(kCallsignField).value_or(0);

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
    Progress progress(console.err, console.err_is_terminal, "export: stations written",
                      table.record_count());
    auto warn = [&](const std::string& text) {
        flush();
        progress.finish();
        console.err << printable("export: " + text) << '\n';
    };
    {
        std::vector<std::string> names = field_names(table);
        if (spreadsheet) {
            for (auto& name : names) name = spreadsheet_cell(name);
        }
        rows += result_row(std::move(names), console);
    }

    // The reads take the index's read lock in parts, so that writers wait little. Another
    // program adding stations meanwhile counts its records before their keys are in the index,
    // so what looks lost is called lost only when nobody wrote while the export ran; records
    // counted after it began are left to the next export.
    const engine::WriteState before = table.write_state();
    const std::uint32_t count_at_start = table.record_count();

    // The index gives the order; every live station must go out even when the index has lost
    // some: those the walk did not reach follow, in record order.
    std::vector<bool> written(std::size_t{count_at_start} + 1);
    std::uint64_t count = 0;
    std::uint64_t repeated = 0;
    std::uint64_t unreadable = 0;
    if (!record_order) {
        try {
            unreadable +=
                table.scan_tag(*tag, [&](std::uint32_t recno, const engine::Record& record) {
                    if (recno >= written.size()) written.resize(std::size_t{recno} + 1);
                    if (written[recno]) {
                        if (++repeated <= kNamedAtMost)
                            warn("the index holds record " + std::to_string(recno) +
                                 " twice; written once");
                        return true;
                    }
                    written[recno] = true;
                    write(record);
                    progress.update(++count);
                    return true;
                });
        } catch (const engine::EDBEngineError& error) {
            if (error.code() != engine::ErrorCode::IndexCorrupt &&
                error.code() != engine::ErrorCode::IndexLocked)
                throw;
            record_order = one_line(error.what());
        }
    }
    if (record_order) {
        // The reason is a sentence of its own; what follows it is joined on with "; ".
        while (!record_order->empty() && record_order->back() == '.') record_order->pop_back();
        warn(*record_order + (count > 0 ? "; the stations after the " + stations(count) +
                                              " written in index order follow in record order"
                                        : "; the stations are written in record order"));
    }
    std::uint64_t unindexed = 0;
    // Named only once it is known that nobody wrote meanwhile: a station another program moved
    // under the walk is not lost, and must not be called so.
    std::vector<std::string> missing;
    unreadable += table.scan_records([&](std::uint32_t recno, const engine::Record& record) {
        if (recno > count_at_start) return false;
        if ((recno < written.size() && written[recno]) || record.deleted()) return true;
        if (++unindexed <= kNamedAtMost && !record_order)
            missing.push_back("record " + std::to_string(recno) + " (" +
                              record.get(key_field).value_or("") +
                              ") is missing from the index; written after the indexed stations");
        write(record);
        progress.update(++count);
        return true;
    });
    flush();
    progress.finish();

    bool complete = !record_order;
    const bool quiet = table.write_state().quiet_since(before);
    if (!record_order && !quiet) {
        if (unindexed + repeated > 0)
            warn(stations(unindexed + repeated) +
                 " did not match the index while another program wrote the table; every live "
                 "station counted when the export began was written. eterspis-table check " +
                 path + " tells whether the index lacks any, once the other program is done");
    } else if (!record_order && unindexed > 0) {
        for (const std::string& text : missing) warn(text);
        std::string closing = std::to_string(unindexed) +
                              (unindexed == 1 ? " live station was" : " live stations were") +
                              " missing from the index and written at the end";
        if (unindexed > kNamedAtMost)
            closing += " (the first " + std::to_string(kNamedAtMost) + " are named above)";
        warn(closing + "; eterspis-table reindex " + path + " rebuilds the index");
        complete = false;
    }
    if (quiet && repeated > 0) complete = false;
    // Records the count promises that the file does not hold (it was cut short before or
    // while it was read) are stations this backup lacks.
    const std::uint64_t cut_off =
        std::max<std::uint64_t>(unreadable, table.counted_records_missing());
    if (cut_off > 0) {
        warn(std::to_string(cut_off) + (cut_off == 1 ? " counted record" : " counted records") +
             " could not be read: the table file ends before them (it was cut short); the "
             "export lacks them");
        complete = false;
    }
    const std::uint32_t past = table.records_past_count();
    if (past > 0 && quiet) {
        warn(std::to_string(past) + (past == 1 ? " whole record lies" : " whole records lie") +
             " past the record count and " + (past == 1 ? "was" : "were") +
             " not written: an append was cut short; eterspis-table reindex " + path +
             " counts them in");
        complete = false;
    }
    return complete ? kExitOk : kExitFindings;
}

}  // namespace tools

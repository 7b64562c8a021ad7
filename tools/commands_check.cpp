/*
 * Implements the check subcommand, which reports on a table in two passes. First engine::check
 * compares the file's header, records and index and returns findings; each is printed with a kind
 * label, and a "Mend with" hint is added where reindex mends it. Then station_findings opens the
 * table itself to compare its fields and callsign tag with the station layout. Only findings that
 * are faults and the station lines count toward the exit code; notes are tallied apart and only
 * mentioned in the closing line.
 */
#include "engine/engine_error.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/printable.h"
#include "tools/progress.h"
#include "tools/station_layout.h"

namespace tools {
namespace {

// Maps each finding kind to the word that starts its output line; the "note:" and "busy:" prefixes
// the help describes come from here.
const char* kind_name(engine::Finding::Kind kind) {
    using Kind = engine::Finding::Kind;
    switch (kind) {
        case Kind::FileSize:
            return "file size";
        case Kind::HeaderFlag:
            return "header";
        case Kind::RecordFlag:
            return "record flag";
        case Kind::MissingKey:
            return "missing key";
        case Kind::ExtraKey:
            return "extra key";
        case Kind::KeyMismatch:
            return "key mismatch";
        case Kind::Order:
            return "order";
        case Kind::DuplicateKey:
            return "duplicate key";
        case Kind::Structure:
            return "structure";
        case Kind::DeletedKey:
        case Kind::CodePage:
            return "note";
        case Kind::Unjudged:
            return "busy";
    }
    // Reached only for a value outside the enumerators listed.
    return "finding";
}

// Ends a finding that a rebuild of the index mends: the command to run.
std::string mend_with_reindex(const std::string& path) {
    return ". Mend with: eterspis-table reindex " + path;
}

std::string describe(const engine::FieldInfo& f) {
    return f.name + " " + f.type + "(" + std::to_string(int(f.length)) + ")";
}

// What the program needs beyond a sound file: the station fields and the callsign tag.
struct StationFindings {
    std::vector<std::string> lines;
    bool layout_differs = false;
    // Another program holds a lock over the whole table file: it has the table open.
    bool open_elsewhere = false;
};

// When the table cannot be opened, the open error is the only line and open_elsewhere stays false,
// so the lock notice is skipped.
StationFindings station_findings(const std::string& path) {
    StationFindings findings;
    std::optional<engine::Table> table;
    try {
        table.emplace(engine::Table::open(path));
    } catch (const engine::EDBEngineError& e) {
        findings.lines.push_back("open: " + one_line(e.what()));
        return findings;
    }
    findings.open_elsewhere = table->write_state().open_elsewhere;
    for (const auto& wanted : station_fields()) {
        auto index = table->field_index(wanted.name);
        if (!index) {
            findings.lines.push_back("layout: field " + wanted.name + " is missing");
            findings.layout_differs = true;
            continue;
        }
        const auto& found = table->fields()[*index];
        if (found.type != wanted.type || found.length != wanted.length) {
            findings.lines.push_back("layout: field " + describe(found) + " should be " +
                                     describe(wanted));
            findings.layout_differs = true;
        }
    }
    auto tag = table->find_tag(kCallsignTag);
    if (!tag) {
        // Without an index the table names, reindex makes the tag (an index without it keeps
        // its own tags); on fields of another layout it would not help.
        const bool mends = !table->index_path() && !findings.layout_differs;
        findings.lines.push_back(std::string("index: no tag ") + kCallsignTag +
                                 (mends ? mend_with_reindex(path) : ""));
    } else {
        const auto& key = table->fields()[tag->key_field];
        // A tag on another field, or one that allows duplicates, is reported either way, without a
        // reindex hint.
        if (key.name != kCallsignField || !tag->unique) {
            findings.lines.push_back(std::string("index: tag ") + kCallsignTag +
                                     " should be unique on " + kCallsignField + ", not " +
                                     (tag->unique ? "unique" : "plain") + " on " + key.name);
        }
    }
    return findings;
}

}  // namespace

int run_check(const std::vector<std::string>& args, Console& console) {
    const Command& self = command_named("check");
    // No options are allowed, so any "--name" other than --help is a usage error.
    CommandLine line = parse_command_line(args, {});
    if (line.help) return print_help(self, console);
    expect_positional(line, 1, usage_line(self));
    const std::string& path = line.positional[0];

    std::vector<engine::Finding> file_findings;
    {
        // The notice's scope covers only the engine call, so it ends as soon as the findings are
        // returned.
        SlowCallNotice notice(console.err, "check: reading the table and its whole index");
        file_findings = engine::check(path);
    }
    std::size_t count = 0;
    std::size_t notes = 0;
    for (const auto& finding : file_findings) {
        std::string text = one_line(finding.text);
        if (finding.reindex_mends) {
            // Drops one trailing period so the hint joins cleanly: "Index damaged." becomes "Index
            // damaged. Mend with: eterspis-table reindex t.dbf".
            if (!text.empty() && text.back() == '.') text.pop_back();
            text += mend_with_reindex(path);
        }
        console.out << kind_name(finding.kind) << ": " << printable(text) << '\n';
        // Notes tell of a sound table (such as the keys dBASE keeps for deleted records).
        (finding.is_fault() ? count : notes)++;
    }
    const StationFindings station = station_findings(path);
    for (const auto& finding : station.lines) {
        console.out << printable(finding) << '\n';
        // Station lines have no note form; each one counts as a finding.
        ++count;
    }
    if (station.layout_differs)
        console.err << "check: reindex cannot change the fields; to give the table the station "
                       "layout, export the stations (eterspis-table export "
                    << printable(path)
                    << " > stations.csv), create a new table and import them into it\n";
    if (station.open_elsewhere)
        console.err << "check: another program has the table open (a lock over the whole file); "
                       "close it before mending the table\n";
    if (count == 0) {
        console.err << "check: table and index are sound";
        if (notes > 0) console.err << " (" << notes << (notes == 1 ? " note)" : " notes)");
        console.err << '\n';
        return kExitOk;
    }
    // Example: two faults and one station line give "check: 3 findings" and exit code 1.
    console.err << "check: " << count << (count == 1 ? " finding\n" : " findings\n");
    return kExitFindings;
}

}  // namespace tools

/*
 * Gives the fuzzers two entry points that write the input bytes into a private scratch folder and
 * run one shared driver over them. exercise_table writes the bytes as sp.dbf alone, while
 * exercise_index writes them as SP.MDX beside a 150-record table that BulkLoader builds once and
 * that is cached as bytes. drive opens the table, reads every record, walks and seeks each tag,
 * tries an append, an update and a remove when it may write, closes the table, and then runs check
 * and reindex on the path. Every step is wrapped so that only EDBEngineError is swallowed, and one
 * failing step does not stop the ones after it.
 */
#include "engine/fuzz/exercise.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "engine/table_admin.h"

namespace engine::fuzzing {

namespace {

// A stream that failed to open yields nothing, so a missing file gives an empty string.
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// trunc, so that a shorter input leaves none of the previous run's bytes at the end of the file.
void put_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A private folder for the files under test, kept for the whole run (memory-backed if there
// is one, because every engine write ends in a sync). It is named after the process, and the
// folders of processes that are gone are removed first: a fuzzer ends without running exit
// handlers, so it cannot clean up after itself.
const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        const std::string prefix = "engine-fuzz-";
        // The error_code overload turns an unreadable base into an empty sweep instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string pid = name.substr(prefix.size());
            // Only an all-digit suffix is checked against /proc: "engine-fuzz-1234" is removed
            // once /proc/1234 no longer exists.
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
            if (!std::filesystem::exists("/proc/" + pid, ec))
                std::filesystem::remove_all(entry.path(), ec);
        }
        const auto made = base / (prefix + std::to_string(::getpid()));
        // A folder left by an earlier process that had the same pid is emptied before reuse.
        std::filesystem::remove_all(made, ec);
        // Without an error_code, a folder that cannot be made throws here and ends the run at
        // once.
        std::filesystem::create_directories(made);
        return made;
    }();
    // Registered after `dir` was made, so it runs before `dir` is destroyed.
    static const bool cleanup = std::atexit([] {
                                    std::error_code ignored;
                                    // By the time exit handlers run, scratch() only returns the
                                    // folder that was already built.
                                    std::filesystem::remove_all(scratch(), ignored);
                                }) == 0;
    (void)cleanup;
    return dir;
}

const std::vector<FieldInfo>& station_fields() {
    static const std::vector<FieldInfo> fields = {{"ZNAK", 'C', 11, 0, 0},
                                                  {"ADRES", 'C', 60, 0, 0},
                                                  {"IMIE", 'C', 10, 0, 0},
                                                  {"LOK", 'C', 6, 0, 0},
                                                  {"WOJ", 'C', 3, 0, 0}};
    return fields;
}

// The sound table the index bytes are paired with: 150 stations, so that a sound index for
// it has two levels.
const std::string& station_table() {
    static const std::string bytes = [] {
        const auto dir = scratch() / "template";
        std::filesystem::create_directories(dir);
        BulkLoader loader(dir / "sp.dbf", station_fields(), TagSpec{"ZNAK", "ZNAK", true});
        loader.set_date(2000, 1, 1);
        for (int i = 0; i < 150; ++i) {
            Record r = loader.blank_record();
            // Every third record gets a lower-case prefix (i = 0 gives "sq0", i = 1 gives "SP1"),
            // so the keys mix cases for the case-insensitive search in drive.
            r.set(0, (i % 3 ? "SP" : "sq") + std::to_string(i));
            loader.add(r);
        }
        loader.finish();
        return file_bytes(dir / "sp.dbf");
    }();
    return bytes;
}

template <typename F>
void tolerate_engine_errors(F&& action) {
    // Only EDBEngineError is caught; any other exception reaches the fuzzer as a finding.
    try {
        action();
    } catch (const EDBEngineError&) {
    }
}

// Reads everything, searches, then tries each kind of write and the tools.
void drive(const std::filesystem::path& path) {
    // Held in an optional so that a failed open skips reads and writes, while check and reindex
    // still run on the bytes.
    std::optional<Table> table;
    tolerate_engine_errors([&] { table.emplace(Table::open(path)); });
    if (table) {
        tolerate_engine_errors([&] {
            // The first engine error ends the whole read pass, not just one record.
            for (uint32_t r = 1; r <= table->record_count(); ++r) table->read(r).get(0);
        });
        for (const TagHandle& tag : table->tags()) {
            tolerate_engine_errors([&] {
                IndexCursor cursor = table->cursor(tag);
                // Both walks go to the end of the tag, one in each direction, before the seek to
                // ("SP5", 1).
                for (bool more = cursor.first(); more; more = cursor.next()) {
                }
                for (bool more = cursor.last(); more; more = cursor.prior()) {
                }
                cursor.seek({"SP5", 1});
            });
            tolerate_engine_errors(
                [&] { table->locate_case_insensitive(tag, tag.key_field, "sp7"); });
        }
        // set_raw_field(0, …) needs a field 0, so a table without fields, or one opened read-only,
        // gets no writes.
        if (!table->read_only() && !table->fields().empty()) {
            tolerate_engine_errors([&] {
                Record r = table->blank_record();
                r.set_raw_field(0, "SP0FUZZ");
                table->append(r);
            });
            tolerate_engine_errors([&] {
                // Each write is wrapped on its own, so a refused append does not skip the update
                // or the remove.
                if (table->record_count() >= 2) table->update(2, table->read(2), table->read(1));
            });
            tolerate_engine_errors([&] {
                if (table->record_count() >= 1) table->remove(1);
            });
        }
        // The table is closed before check and reindex, which are given only the path.
        table.reset();
    }
    tolerate_engine_errors([&] { check(path); });
    tolerate_engine_errors([&] { reindex(path); });
}

}  // namespace

void exercise_table(std::string_view bytes) {
    // The folder is emptied before each input, so no file written by the previous run stays
    // behind.
    const auto dir = scratch() / "table";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    put_file(dir / "sp.dbf", bytes);
    drive(dir / "sp.dbf");
}

void exercise_index(std::string_view bytes) {
    // The template is built first, in its own folder under scratch, before this folder is cleared.
    const std::string& table = station_table();
    const auto dir = scratch() / "index";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    put_file(dir / "sp.dbf", table);
    put_file(dir / "SP.MDX", bytes);
    drive(dir / "sp.dbf");
}

}  // namespace engine::fuzzing

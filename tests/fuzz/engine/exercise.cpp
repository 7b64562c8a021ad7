#include "tests/fuzz/engine/exercise.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "tools/station_layout.h"

namespace engine::fuzzing {

namespace {

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string pid = name.substr(prefix.size());
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
            if (!std::filesystem::exists("/proc/" + pid, ec))
                std::filesystem::remove_all(entry.path(), ec);
        }
        const auto made = base / (prefix + std::to_string(::getpid()));
        std::filesystem::remove_all(made, ec);
        std::filesystem::create_directories(made);
        return made;
    }();
    // Registered after `dir` was made, so it runs before `dir` is destroyed.
    static const bool cleanup = std::atexit([] {
                                    std::error_code ignored;
                                    std::filesystem::remove_all(scratch(), ignored);
                                }) == 0;
    (void)cleanup;
    return dir;
}

const std::string& station_table() {
    static const std::string bytes = station_files(150).table;
    return bytes;
}

// ---- a deep index, built by hand ----------------------------------------------------------

constexpr size_t kPage = 512;
constexpr size_t kBlock = 1024;     // two pages, as the engine and dBASE write them
constexpr size_t kKeyLength = 11;   // ZNAK C(11)
constexpr size_t kItemLength = 16;  // record number or child page, key, padding
constexpr size_t kTagEntry = 544;   // first entry of the tag table
constexpr size_t kPageCount = 32;   // file header: pages in the file
constexpr size_t kFreeList = 36;    // file header: first free block, count of free blocks

uint32_t u32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    return value;
}

void put_u32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// One node block: the item count, a reserved word, the items, then the right-most child page
// (0 in a leaf).
std::string node_block(const std::vector<std::pair<uint32_t, std::string>>& items, uint32_t right) {
    std::string block(kBlock, '\0');
    put_u32(block, 0, static_cast<uint32_t>(items.size()));
    size_t at = 8;
    for (const auto& [pointer, key] : items) {
        put_u32(block, at, pointer);
        block.replace(at + 4, kKeyLength, key);
        at += kItemLength;
    }
    put_u32(block, at, right);
    return block;
}

template <typename F>
void tolerate_engine_errors(F&& action) {
    try {
        action();
    } catch (const EDBEngineError&) {
    }
}

// Reads everything, searches, then tries each kind of write and the tools.
void drive(const std::filesystem::path& path) {
    std::optional<Table> table;
    tolerate_engine_errors([&] { table.emplace(Table::open(path)); });
    if (table) {
        tolerate_engine_errors([&] {
            for (uint32_t r = 1; r <= table->record_count(); ++r) table->read(r).get(0);
        });
        for (const TagHandle& tag : table->tags()) {
            tolerate_engine_errors([&] {
                IndexCursor cursor = table->cursor(tag);
                for (bool more = cursor.first(); more; more = cursor.next()) {
                }
                for (bool more = cursor.last(); more; more = cursor.prior()) {
                }
                cursor.seek({"SP5", 1});
            });
            tolerate_engine_errors(
                [&] { table->locate_case_insensitive(tag, tag.key_field, "sp7"); });
            // An export's read in key order, through the mapped files.
            tolerate_engine_errors(
                [&] { table->scan_tag(tag, [](uint32_t, const Record&) { return true; }); });
        }
        tolerate_engine_errors(
            [&] { table->scan_records([](uint32_t, const Record&) { return true; }); });
        if (!table->read_only() && !table->fields().empty()) {
            tolerate_engine_errors([&] {
                Record r = table->blank_record();
                r.set_raw_field(0, "SP0FUZZ");
                table->append(r);
            });
            tolerate_engine_errors([&] {
                if (table->record_count() >= 2) table->update(2, table->read(2), table->read(1));
            });
            tolerate_engine_errors([&] {
                if (table->record_count() >= 1) table->remove(1);
            });
        }
        table.reset();
    }
    tolerate_engine_errors([&] { check(path); });
    tolerate_engine_errors([&] { reindex(path); });
    // A new index with a tag of our own, as the table tool makes for an unreadable one, then
    // read back.
    std::optional<std::string> key_field;
    tolerate_engine_errors([&] {
        const Table table = Table::open(path);
        if (!table.fields().empty()) key_field = table.fields().front().name;
    });
    if (key_field) {
        tolerate_engine_errors([&] { reindex(path, TagSpec{"FUZZ", *key_field, false}); });
        tolerate_engine_errors([&] {
            Table table = Table::open(path);
            if (auto tag = table.find_tag("FUZZ")) {
                IndexCursor cursor = table.cursor(*tag);
                for (bool more = cursor.first(); more; more = cursor.next()) {
                }
            }
        });
    }
}

}  // namespace

void exercise_table(std::string_view bytes) {
    const auto dir = scratch() / "table";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    put_file(dir / "sp.dbf", bytes);
    drive(dir / "sp.dbf");
}

void exercise_pair(std::string_view bytes) {
    // The first four bytes say where the table ends; any value does, taken modulo the length.
    uint32_t split = 0;
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
        split |= uint32_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
    bytes.remove_prefix(std::min<size_t>(4, bytes.size()));
    const size_t table_length = (split & 0x7FFF'FFFF) % (bytes.size() + 1);
    const auto dir = scratch() / "pair";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    put_file(dir / "sp.dbf", bytes.substr(0, table_length));
    put_file(dir / "SP.MDX", bytes.substr(table_length));
    // The top bit of the split pads both files with a hole, as another user may: nothing past
    // what the headers say is in use may be read.
    if (split & 0x8000'0000)
        for (const char* name : {"sp.dbf", "SP.MDX"})
            std::filesystem::resize_file(dir / name,
                                         std::filesystem::file_size(dir / name) + (64u << 20), ec);
    drive(dir / "sp.dbf");
}

std::string pair_input(std::string_view table, std::string_view index) {
    std::string bytes(4, '\0');
    put_u32(bytes, 0, static_cast<uint32_t>(table.size()));
    bytes.append(table);
    bytes.append(index);
    return bytes;
}

StationFiles station_files(int count) {
    const auto dir = scratch() / ("template-" + std::to_string(count));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    BulkLoader loader(dir / "sp.dbf", tools::station_fields(), tools::station_tag());
    loader.set_date(2000, 1, 1);
    for (int i = 0; i < count; ++i) {
        Record r = loader.blank_record();
        r.set(0, (i % 3 ? "SP" : "sq") + std::to_string(i));
        loader.add(r);
    }
    loader.finish();
    return StationFiles{file_bytes(dir / "sp.dbf"), file_bytes(dir / "SP.MDX")};
}

void exercise_index(std::string_view bytes) {
    const std::string& table = station_table();
    const auto dir = scratch() / "index";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    put_file(dir / "sp.dbf", table);
    put_file(dir / "SP.MDX", bytes);
    drive(dir / "sp.dbf");
}

std::string deep_station_index() {
    // Every key of the table, in tag order (bytes, then record number).
    const auto dir = scratch() / "deep";
    std::filesystem::create_directories(dir);
    put_file(dir / "sp.dbf", station_table());
    std::vector<std::pair<std::string, uint32_t>> entries;
    {
        Table table = Table::open(dir / "sp.dbf");  // no index beside it: read only
        for (uint32_t r = 1; r <= table.record_count(); ++r)
            entries.emplace_back(std::string(table.read(r).raw_field(0)), r);
    }
    std::sort(entries.begin(), entries.end());

    // Leaves of eight keys under branches of two or three children: five levels for 150 keys,
    // in a file small enough to mutate. The blocks follow the header pages and the tag header.
    const std::string sound = station_files(150).index;
    const uint32_t tag_page = u32(sound, kTagEntry);
    std::string file = sound.substr(0, tag_page * kPage + kBlock);
    struct Subtree {
        uint32_t page;
        std::string greatest;
    };
    std::vector<Subtree> level;
    auto add_block = [&](const std::vector<std::pair<uint32_t, std::string>>& items, uint32_t right,
                         std::string greatest) {
        const auto page = static_cast<uint32_t>(file.size() / kPage);
        file += node_block(items, right);
        return Subtree{page, std::move(greatest)};
    };
    for (size_t first = 0; first < entries.size(); first += 8) {
        std::vector<std::pair<uint32_t, std::string>> items;
        for (size_t i = first; i < std::min(first + 8, entries.size()); ++i)
            items.emplace_back(entries[i].second, entries[i].first);
        level.push_back(add_block(items, 0, items.back().second));
    }
    while (level.size() > 1) {
        std::vector<Subtree> parents;
        for (size_t first = 0; first < level.size();) {
            // Pairs, and three at the end of an odd row, so that no branch has one child.
            const size_t count = level.size() - first == 3 ? 3 : 2;
            std::vector<std::pair<uint32_t, std::string>> items;
            for (size_t i = first; i + 1 < first + count; ++i)
                items.emplace_back(level[i].page, level[i].greatest);
            const Subtree& right = level[first + count - 1];
            parents.push_back(add_block(items, right.page, right.greatest));
            first += count;
        }
        level = std::move(parents);
    }
    put_u32(file, tag_page * kPage, level.front().page);  // the tag's root
    put_u32(file, kPageCount, static_cast<uint32_t>(file.size() / kPage));
    put_u32(file, kFreeList, 0);
    put_u32(file, kFreeList + 4, 0);
    return file;
}

}  // namespace engine::fuzzing

/*
 * Test helpers that build station tables and records whose other fields come from the callsign,
 * walk the ZNAK tag through a cursor, keep only the faults among check()'s findings, and read or
 * rewrite index bytes directly. index_shape follows the first tag's left-most pointers down from
 * its root to measure the tree. share_subtrees rewrites a one-leaf index in place as a stack of
 * branches. read_file and write_file carry whole files as raw bytes for the byte-level helpers and
 * for tests that damage files.
 */
#include "fixture.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/byte_order.h"
#include "engine/mdx_node.h"
#include "engine/table_admin.h"
#include "tests/support/station_tables.h"

namespace engine::testing {

namespace {
// The callsign inside the address makes every record's address different, and the non-ASCII
// letters exercise the code page on each write.
std::string derived_address(const std::string& callsign) {
    return "ul. Źródlana 12/3, 31-042 Kraków (" + callsign + ")";
}
}  // namespace

std::filesystem::path make_station_table(const ScratchFolder& dir,
                                         const std::vector<std::string>& callsigns) {
    std::vector<test_support::Station> stations;
    for (const std::string& callsign : callsigns)
        stations.push_back({callsign, derived_address(callsign), "Łukasz", "KO02MD", "KRK"});
    return test_support::make_station_table(dir.path(), stations);
}

// Only a present callsign fills fields 1 to 4; with none, only field 0 is set and the rest stay as
// blank_record() left them.
Record station(const Table& table, const std::optional<std::string>& callsign) {
    Record r = table.blank_record();
    r.set(0, callsign);
    if (callsign) {
        r.set(1, derived_address(*callsign));
        r.set(2, "Łukasz");
        r.set(3, "KO02MD");
        r.set(4, "KRK");
    }
    return r;
}

// Only EDBEngineError is caught, so any other exception still reaches the test.
ErrorCode code_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDBEngineError& e) {
        return e.code();
    }
    return ErrorCode::None;
}

std::vector<Finding> faults(const std::filesystem::path& table) {
    std::vector<Finding> out = check(table);
    std::erase_if(out, [](const Finding& f) { return !f.is_fault(); });
    return out;
}

std::vector<std::string> callsigns_in_order(Table& table) {
    std::vector<std::string> out;
    IndexCursor cursor = table.cursor(*table.find_tag("ZNAK"));
    for (bool more = cursor.first(); more; more = cursor.next())
        out.push_back(table.read(cursor.entry().recno).get(0).value_or(""));
    return out;
}

std::vector<std::string> callsigns_in_reverse(Table& table) {
    std::vector<std::string> out;
    IndexCursor cursor = table.cursor(*table.find_tag("ZNAK"));
    for (bool more = cursor.last(); more; more = cursor.prior())
        out.insert(out.begin(), table.read(cursor.entry().recno).get(0).value_or(""));
    return out;
}

namespace {
// Little-endian: bytes 01 02 00 00 give 0x0201, which is 513.
uint32_t u32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
}  // namespace

// The header gives the page count at 32, the free-block count at 40 and the tag header's page at
// 544; a 512-byte page number times 512 is a byte offset.
IndexShape index_shape(const std::filesystem::path& mdx) {
    const std::string b = read_file(mdx);
    IndexShape shape;
    shape.page_count = u32(b, 32);
    shape.free_blocks = u32(b, 40);
    const uint32_t tag_header = u32(b, 544);
    const uint32_t item_length = static_cast<uint8_t>(b[tag_header * 512 + 18]);
    uint32_t page = u32(b, tag_header * 512);
    for (;;) {
        ++shape.height;
        const size_t node = size_t{page} * 512;
        const uint32_t n = u32(b, node);
        const uint32_t after_last = u32(b, node + 8 + n * item_length);
        // A zero pointer after the last item marks a leaf; stopping past 40 levels keeps a looping
        // tree from walking forever.
        if (after_last == 0 || shape.height > 40) break;  // a leaf
        page = u32(b, node + 8);
        // A node with no items has only its after-last pointer to follow.
        if (n == 0) page = after_last;
    }
    return shape;
}

void share_subtrees(const std::filesystem::path& mdx_path) {
    std::string mdx = read_file(mdx_path);
    const uint32_t root = get_u32(mdx, 2048);
    uint32_t page_count = get_u32(mdx, 32);
    const mdx::NodeGeometry g{1024, 11, 16, 63};
    // The root's leaf moves to a block of its own; the root becomes the top of a chain of
    // branches whose every pointer leads one level down.
    const uint32_t leaf = page_count;
    // Each node takes 1024 bytes, two 512-byte pages, so every new block grows the file by two
    // pages.
    mdx.resize(size_t{page_count + 2} * 512);
    mdx.replace(size_t{leaf} * 512, 1024, mdx.substr(size_t{root} * 512, 1024));
    page_count += 2;
    // The branch key is the 11 bytes after the 4-byte pointer of the copied leaf's third 16-byte
    // item.
    std::string greatest = mdx.substr(size_t{leaf} * 512 + 8 + 2 * 16 + 4, 11);
    uint32_t below = leaf;
    for (int level = 0; level < 5; ++level) {
        mdx::Node branch;
        branch.leaf = false;
        // All 62 items and the right pointer lead to the same block below, so each level
        // multiplies the paths to the one leaf.
        for (int i = 0; i < 62; ++i) branch.items.push_back({below, greatest});
        branch.right = below;
        const uint32_t page = page_count;
        mdx.resize(size_t{page_count + 2} * 512);
        mdx.replace(size_t{page} * 512, 1024, mdx::encode_node(branch, g));
        page_count += 2;
        below = page;
    }
    mdx::Node top;
    top.leaf = false;
    for (int i = 0; i < 62; ++i) top.items.push_back({below, greatest});
    top.right = below;
    mdx.replace(size_t{root} * 512, 1024, mdx::encode_node(top, g));
    // The new page count lets the engine reach the appended blocks.
    put_u32(mdx, 32, page_count);
    write_file(mdx_path, mdx);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::testing

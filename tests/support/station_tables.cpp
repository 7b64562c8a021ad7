/*
 * Builds station tables through the engine with the table tool's fields and index tag, and makes
 * callsign lists whose key order follows their numbering.
 */
#include "tests/support/station_tables.h"

#include <cstdio>

#include "engine/table.h"
#include "engine/table_admin.h"
#include "tools/station_layout.h"

namespace test_support {

std::filesystem::path make_station_table(const std::filesystem::path& folder,
                                         const std::vector<Station>& stations,
                                         const std::string& tag_name) {
    std::filesystem::create_directories(folder / "stacje");
    const auto path = folder / "stacje" / "sp.dbf";
    engine::TagSpec tag = tools::station_tag();
    tag.name = tag_name;
    engine::create(path, tools::station_fields(), tag);
    engine::Table table = engine::Table::open(path);
    engine::Table::WriteBatch batch(table);  // one sync, not one per station
    for (const Station& station : stations) {
        engine::Record record = table.blank_record();
        // Field i is set from values[i], so this order has to match the field order of
        // tools::station_fields().
        const std::string* values[] = {&station.callsign, &station.address, &station.name,
                                       &station.locator, &station.province};
        for (size_t field = 0; field < std::size(values); ++field)
            record.set(field, *values[field]);
        table.append(record);
    }
    // Nothing is synced before this commit; all appends are written out here at once.
    batch.commit();
    return path;
}

std::vector<std::string> numbered_callsigns(const std::string& prefix, int count) {
    std::vector<std::string> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        char digits[8];
        // %04d pads to four digits, so prefix "SP" and i = 7 give "SP0007". From 10000 on there
        // are five digits, and key order stops following the numbers: "SP10000" sorts before
        // "SP9999".
        std::snprintf(digits, sizeof digits, "%04d", i);
        out.push_back(prefix + digits);
    }
    return out;
}

}  // namespace test_support

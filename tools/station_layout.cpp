/*
 * Describes the station table's layout for the engine: five character fields in table order and a
 * unique tag on the callsign field.
 */
#include "tools/station_layout.h"

namespace tools {

std::vector<engine::FieldInfo> station_fields() {
    auto text = [](const char* name, int width) {
        engine::FieldInfo field;
        field.name = name;
        field.type = 'C';
        // Every width used here is at most 60, so the narrowing to a byte keeps it exact.
        field.length = static_cast<std::uint8_t>(width);
        return field;
    };
    return {text("ZNAK", 11), text("ADRES", 60), text("IMIE", 10), text("LOK", 6), text("WOJ", 3)};
}

engine::TagSpec station_tag() {
    return {kCallsignTag, kCallsignField, true};
}

}  // namespace tools

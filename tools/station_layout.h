#pragma once

#include <vector>

#include "engine/field_info.h"
#include "engine/table_admin.h"

namespace tools {

// The fields of the station record, in table order: ZNAK C(11), ADRES C(60), IMIE C(10),
// LOK C(6), WOJ C(3).
std::vector<engine::FieldInfo> station_fields();

// The production index tag the program opens the table on: "ZNAK" on ZNAK, unique.
engine::TagSpec station_tag();

// Name of the tag and field the station list is ordered and searched by.
inline constexpr const char* kCallsignTag = "ZNAK";
inline constexpr const char* kCallsignField = "ZNAK";

}  // namespace tools

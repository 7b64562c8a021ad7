#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// One station as a test writes it; fields left empty stay blank.
struct Station {
    std::string callsign;
    std::string address = {};
    std::string name = {};
    std::string locator = {};
    std::string province = {};
};

// Creates <folder>/stacje/sp.dbf as the table tool makes a station table (its five fields and
// the unique index tag on ZNAK, here named `tag_name`), holding `stations` in this order of
// record numbers, written in one batch. Returns the table's path.
std::filesystem::path make_station_table(const std::filesystem::path& folder,
                                         const std::vector<Station>& stations,
                                         const std::string& tag_name = "ZNAK");

// `count` callsigns of the form PREFIX0000, PREFIX0001, ...: in key order as they are numbered.
std::vector<std::string> numbered_callsigns(const std::string& prefix, int count);

}  // namespace test_support

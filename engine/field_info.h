#pragma once

#include <cstdint>
#include <string>

namespace engine {

// One field of a dBASE table, as its field descriptor gives it.
struct FieldInfo {
    std::string name;      // upper-case ASCII, at most 10 characters
    char type = 'C';       // 'C' character, 'N' numeric, 'F' float, 'D' date, 'L' logical
    uint8_t length = 0;    // width in bytes
    uint8_t decimals = 0;  // decimal places of 'N'/'F' fields
    uint16_t offset = 0;   // offset of the field inside a record (byte 0 is the deletion flag)

    bool operator==(const FieldInfo&) const = default;
};

}  // namespace engine

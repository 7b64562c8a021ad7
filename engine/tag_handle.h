#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// One tag of a table's production index, as Table::find_tag gives it. Only tags whose key is a
// single character field are described; the engine keeps them up to date on every write.
struct TagHandle {
    std::string name;         // the tag's name as stored (upper case)
    size_t key_field = 0;     // index of the key field in Table::fields()
    uint16_t key_length = 0;  // key width in bytes (the field's width)
    bool unique = false;      // a second live record with the same key is refused
    size_t slot = 0;          // position in the index file's tag table (engine-internal)

    bool operator==(const TagHandle&) const = default;
};

// One index entry: the key's code-page bytes (exactly key_length bytes, blank-padded) and the
// record number (1-based) it points to.
struct Entry {
    std::string key_bytes;
    uint32_t recno = 0;

    bool operator==(const Entry&) const = default;
};

}  // namespace engine

#pragma once

#include <filesystem>

#include "engine/file_io.h"

namespace engine {

// What a file's name leads to now, next to the file a handle holds open. Other programs save a
// table by writing a new file and renaming it over the old one, or by removing the old one and
// making it again: a handle still open on the old file then reads what nobody else sees, and
// what it writes there is lost when it closes.
enum class NameLeads {
    ToOpenFile,   // the name leads to the open file, and the file still has a name
    ToOtherFile,  // the name leads to another file (the open one was replaced)
    Nowhere,      // nothing has the name any more
};

// Compares device and inode of `name` (links followed, as opening does) with those of the
// open file, and the open file's link count with zero: a file without links was removed, even
// when the system gave its inode number to a new file. A name that cannot be looked up for
// another reason (a folder we may not search) counts as leading to the open file.
NameLeads where_name_leads(const File& open, const std::filesystem::path& name);

}  // namespace engine

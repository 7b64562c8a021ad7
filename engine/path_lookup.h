#pragma once

#include <filesystem>
#include <optional>

namespace engine {

// Looks a path up one name at a time, as the kernel does, and returns an O_PATH descriptor of
// what it leads to (the caller closes it), or -1 with errno set.
//
// A folder that others may write (its group or other write bit is set, a world-writable sticky
// one included) may hold links that another user planted to send our writes into our own
// files. A link found in such a folder is followed only when it belongs to the folder's owner
// or to us; any other fails with EACCES. This is the kernel's protected-symlinks rule, applied
// whatever the system's setting and to group-writable folders too. Links in folders only their
// owner may write keep working as always.
//
// `base`: the folder a relative path starts in (AT_FDCWD: the working folder). `follow_last`:
// whether a link at the last name is followed (else the link itself is returned).
int lookup_path(int base, const std::filesystem::path& path, bool follow_last);

// The link that the last lookup on this thread refused to follow, when that was why it failed.
std::optional<std::filesystem::path> last_refused_link();

}  // namespace engine

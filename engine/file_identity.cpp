/*
 * Stats the name and compares its device and inode with the open handle's. A zero link count means
 * the file was replaced even when they match, and lookup errors other than ENOENT and ENOTDIR
 * yield ToOpenFile.
 */
#include "engine/file_identity.h"

#include <sys/stat.h>

#include <cerrno>

namespace engine {

NameLeads where_name_leads(const File& open, const std::filesystem::path& name) {
    const struct stat held = open.status();
    struct stat named {};
    if (::stat(name.c_str(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? NameLeads::Nowhere : NameLeads::ToOpenFile;
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino || held.st_nlink == 0)
        return NameLeads::ToOtherFile;
    return NameLeads::ToOpenFile;
}

}  // namespace engine

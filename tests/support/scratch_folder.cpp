/*
 * Makes a unique folder with mkdtemp, widens its mode as Access asks, and removes it and
 * everything in it when the object is destroyed.
 */
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>

namespace test_support {

ScratchFolder::ScratchFolder(Access access, Medium medium) {
    std::error_code ec;
    const std::filesystem::path base =
        medium == Medium::Memory && std::filesystem::is_directory("/dev/shm", ec)
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string pattern = (base / "eterspis-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the buffer itself, which is why data() must be writable.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
    using std::filesystem::perms;
    if (access == Access::ReadableByAll) std::filesystem::permissions(path_, perms(0755));
    if (access == Access::WritableByAll) std::filesystem::permissions(path_, perms(0777));
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Errors are swallowed so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support

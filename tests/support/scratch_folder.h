#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A fresh folder made for one test, removed with everything in it when the object goes.
class ScratchFolder {
  public:
    enum class Access {
        Owner,          // only the test's own user (mkdtemp's 0700)
        ReadableByAll,  // others may look inside (0755), as a shared table's folder
        WritableByAll,  // others may make files in it (0777), for programs run as another user
    };
    enum class Medium {
        Disk,    // the system's temporary folder
        Memory,  // /dev/shm when the machine has it: engine writes end in fdatasync, which a
                 // disk makes slow enough to matter for tests doing thousands of writes (it
                 // may be small and may not run programs: for tables of test size only)
    };

    explicit ScratchFolder(Access access = Access::Owner, Medium medium = Medium::Disk);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace test_support

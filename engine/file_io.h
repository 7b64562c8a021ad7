#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// An open file descriptor with positioned reads and writes that report failures as engine
// errors naming the file. Every write goes through the fault-injection hook (io_faults.h).
//
// Files are opened as what the folder really holds: a name that leads (through links or not)
// to anything but a regular file is refused before the file is opened for real, so a table
// folder shared with others cannot make us open a device or a pipe. New files are created
// exclusively: no existing name or link is ever opened for writing by a create.
class File {
  public:
    enum class Mode {
        ReadOnly,   // an existing regular file, for reading
        ReadWrite,  // an existing regular file, for reading and writing
        CreateNew,  // a new file; fails when the name exists in any form (a link included)
    };

    File() = default;
    // Opens the file; throws EDBEngineError on failure.
    File(const std::filesystem::path& path, Mode mode);
    // Opens the file; returns false and leaves errno set on failure (for the read-only retry).
    // A name that is not a regular file fails with EISDIR.
    bool try_open(const std::filesystem::path& path, Mode mode);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool writable() const { return writable_; }
    const std::filesystem::path& path() const { return path_; }

    // Reads up to out.size() bytes at offset; returns the number read (short at end of file).
    size_t read_at(uint64_t offset, char* out, size_t size) const;
    // Reads exactly size bytes or throws `corrupt_code`-style "file too short" error.
    std::string read_exact(uint64_t offset, size_t size) const;
    void write_at(uint64_t offset, std::string_view data);
    uint64_t size() const;
    // Cuts the file to `size` bytes.
    void truncate(uint64_t size);
    // Flushes the file's data to the disk (fdatasync).
    void sync();
    // The file's status (device, inode, owner, mode ...).
    struct stat status() const;
    // Device and inode, to notice a file replaced by rename.
    std::pair<dev_t, ino_t> identity() const;
    // The first offset at or after `from` that lies in a hole (never written), or the size
    // when there is none before it.
    uint64_t next_hole(uint64_t from) const;
    void close();

  private:
    int fd_ = -1;
    bool writable_ = false;
    std::filesystem::path path_;
};

// A new file beside `target`, under a unique name of its own, created exclusively: nothing that
// already lies in the folder (a file, or a link planted by somebody else) is opened or changed.
// Removed when it goes out of scope unless it was put in place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& target);
    TemporaryFile(TemporaryFile&&) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) noexcept;
    ~TemporaryFile();

    File& file() { return file_; }
    const std::filesystem::path& path() const { return path_; }

    // Gives the file the mode, group and, where this user may, the owner of `like`, so a
    // replacement keeps the access rights the users of a shared folder had.
    void take_access_of(const struct stat& like);
    // Syncs the file and renames it over `target` (replacing what is there).
    void replace(const std::filesystem::path& target);
    // Syncs the file and gives it the name `target`, which must not exist yet.
    void place_new(const std::filesystem::path& target);

  private:
    void remove();

    File file_;
    std::filesystem::path path_;
    bool placed_ = false;
};

// Flushes a directory entry change (rename, create) to the disk.
void sync_directory(const std::filesystem::path& dir);

}  // namespace engine

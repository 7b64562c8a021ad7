#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// An open file descriptor with positioned reads and writes that report failures as engine
// errors naming the file. Every write goes through the fault-injection hook (io_faults.h).
class File {
  public:
    enum class Mode { ReadOnly, ReadWrite, CreateNew, CreateTruncate };

    File() = default;
    // Opens the file; throws EDBEngineError on failure.
    File(const std::filesystem::path& path, Mode mode);
    // Opens the file; returns false and leaves errno set on failure (for the read-only retry).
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
    // Flushes the file's data to the disk (fdatasync).
    void sync();
    // Device and inode, to notice a file replaced by rename.
    std::pair<dev_t, ino_t> identity() const;
    void close();

  private:
    int fd_ = -1;
    bool writable_ = false;
    std::filesystem::path path_;
};

// Flushes a directory entry change (rename, create) to the disk.
void sync_directory(const std::filesystem::path& dir);

}  // namespace engine

#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A folder opened once, so that a piece of work that makes, renames and removes several files
// acts in one and the same folder even when somebody swaps a link on its path meanwhile. Copies
// share the open folder.
class Folder {
  public:
    // Opens the folder `path` (links on the way looked up as for files); throws
    // EDBEngineError (FolderNotFound, AccessDenied) on failure.
    explicit Folder(const std::filesystem::path& path);
    // The folder that holds `file` (the working folder for a bare name).
    static Folder holding(const std::filesystem::path& file);

    int fd() const { return *fd_; }
    const std::filesystem::path& path() const { return path_; }
    // The path of `name` in this folder, for messages.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // True when the folder holds `name` in any form (a link leading nowhere included).
    bool holds(const std::string& name) const;
    // The names the folder holds.
    std::vector<std::string> names() const;
    // Removes `name` from the folder, if it is there (best effort).
    void remove(const std::string& name) const noexcept;
    // Flushes the folder's entries (a rename, a create) to the disk; best effort.
    void sync() const;

  private:
    std::shared_ptr<const int> fd_;  // closed with the last copy
    std::filesystem::path path_;
};

// An open file descriptor with positioned reads and writes that report failures as engine
// errors naming the file. Every write goes through the fault-injection hook (io_faults.h).
//
// Files are opened as what the folder really holds: a name that leads (through links or not)
// to anything but a regular file is refused before the file is opened for real, so a table
// folder shared with others cannot make us open a device or a pipe; a link that another user
// planted in a folder others may write is not followed (path_lookup.h). New files are created
// exclusively: no existing name or link is ever opened for writing by a create. Every open of
// the engine comes through here.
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
    File(const Folder& folder, const std::string& name, Mode mode);
    // Opens the file; returns false and leaves errno set on failure (for the read-only retry).
    // A name that is not a regular file fails with EISDIR.
    bool try_open(const std::filesystem::path& path, Mode mode);
    // The same for the name `name` in `folder`.
    bool try_open(const Folder& folder, const std::string& name, Mode mode);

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
// The folder is opened once: the file is made, renamed and removed in that folder. Removed
// when it goes out of scope unless it was put in place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& target);
    TemporaryFile(const Folder& folder, const std::string& target);
    TemporaryFile(TemporaryFile&&) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) noexcept;
    ~TemporaryFile();

    File& file() { return file_; }
    std::filesystem::path path() const { return folder_ / name_; }

    // Gives the file the read and write bits, the group and, where this user may, the owner of
    // `like`, so a replacement keeps the access rights the users of a shared folder had. Never
    // an execute, set-id or sticky bit: in a shared folder another user sets those, and a
    // file of ours with them set would run as us.
    void take_access_of(const struct stat& like);
    // Syncs the file and renames it over the target (replacing what is there).
    void replace();
    // Syncs the file and gives it the target's name, which must not exist yet.
    void place_new();

  private:
    void create();
    void remove();

    Folder folder_;
    std::string target_;  // a name in folder_
    std::string name_;    // the file's own name in folder_
    File file_;
    bool placed_ = false;
};

// The status of what `path` leads to, looked up as files are opened (a link another user
// planted in a folder others may write is not followed); nothing when there is none.
std::optional<struct stat> status_of(const std::filesystem::path& path);

// Throws the error for a link that was not followed (path_lookup.h) on the way to `opened`.
[[noreturn]] void throw_refused_link(const std::filesystem::path& link,
                                     const std::filesystem::path& opened);

// The access bits a file the engine makes may take from another: read and write only.
constexpr mode_t kCarriedAccessBits = 0666;

}  // namespace engine

/*
 * Wraps POSIX descriptors in File, Folder and TemporaryFile and reports failures as EDBEngineError
 * naming the path. An existing file is opened by open_regular in two steps. A lookup first yields
 * a handle that is checked to be a regular file; the real open then goes through that handle and
 * must match its device and inode. New files go through create_new with O_CREAT and O_EXCL.
 * TemporaryFile creates one under a random name in an opened Folder, then renames it over its
 * target, links it in without replacing, or removes it when destroyed.
 */
#include "engine/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "engine/engine_error.h"
#include "engine/io_faults.h"
#include "engine/path_lookup.h"

namespace engine {

namespace {

[[noreturn]] void throw_io(ErrorCode code, const char* what, const std::filesystem::path& path,
                           int err) {
    // The message is the given text followed by the system's text for err, for example "Cannot
    // read file: Input/output error."
    throw EDBEngineError(code, std::string(what) + ": " + std::strerror(err) + ".",
                         {file_context(path)});
}

}  // namespace

[[noreturn]] void throw_refused_link(const std::filesystem::path& link,
                                     const std::filesystem::path& opened) {
    // When the refused link is itself the path being opened, only the link is named; otherwise the
    // opened path is added as context.
    throw EDBEngineError(
        ErrorCode::AccessDenied,
        "A link another user made in a folder others may write is not followed.",
        link == opened ? std::vector<std::string>{"Link: " + link.string()}
                       : std::vector<std::string>{"Link: " + link.string(), file_context(opened)});
}

namespace {

[[noreturn]] void throw_open(const std::filesystem::path& path, int err) {
    // Maps the saved errno to an engine error. EISDIR, which open_regular and create_new also set
    // for names they refuse, becomes "Not a regular file."
    if (err == ENOENT)
        throw EDBEngineError(ErrorCode::TableNotFound, "File does not exist.",
                             {file_context(path)});
    if (err == EEXIST) throw EDBEngineError(ErrorCode::FileExists, {file_context(path)});
    if (err == EACCES)
        if (const auto link = last_refused_link()) throw_refused_link(*link, path);
    if (err == EACCES || err == EPERM || err == EROFS)
        throw EDBEngineError(ErrorCode::AccessDenied, {file_context(path)});
    if (err == EISDIR)
        throw EDBEngineError(ErrorCode::TableNotFound, "Not a regular file.", {file_context(path)});
    throw_io(ErrorCode::ReadError, "Cannot open file", path, err);
}

bool same_file(const struct stat& a, const struct stat& b) {
    // Device and inode together identify a file; the name plays no part.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens an existing regular file. The name is first only looked up (O_PATH opens nothing), so
// a device or pipe that a link leads to is never opened; the file found is then opened through
// that lookup, so the checked file and the opened one are the same.
int open_regular(int base, const std::filesystem::path& path, int access) {
    // On failure errno is left as the lookup set it, for throw_open or the caller of try_open.
    const int probe = lookup_path(base, path, true);
    if (probe < 0) return -1;
    struct stat found {};
    if (::fstat(probe, &found) != 0 || !S_ISREG(found.st_mode)) {
        ::close(probe);
        // Anything but a regular file, or a failed fstat, is reported as EISDIR.
        errno = EISDIR;
        return -1;
    }
    const int flags = access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    char through[32];
    std::snprintf(through, sizeof through, "/proc/self/fd/%d", probe);
    // Opening the /proc entry of the probe reopens the very file the probe found, whatever the
    // name leads to by now.
    int fd = ::open(through, flags);
    // Without /proc the name is opened again; the identity check below refuses a swap, and
    // O_NOCTTY and O_NONBLOCK keep a device or pipe swapped in meanwhile harmless until then.
    if (fd < 0 && errno == ENOENT) fd = ::openat(base, path.c_str(), flags);
    // Saved before close(), which may change errno.
    const int err = errno;
    ::close(probe);
    if (fd < 0) {
        errno = err;
        return -1;
    }
    struct stat opened {};
    // Refuses a file other than the one checked, which is possible after the fallback open by
    // name.
    if (::fstat(fd, &opened) != 0 || !same_file(found, opened)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

// Creates the name `name` in the folder `folder` exclusively: O_EXCL with O_CREAT fails on any
// existing name, a link (even a dangling one) included; O_NOFOLLOW says so once more.
int create_new(int folder, const std::string& name) {
    // Only a single name component may be created; a name with '/' or one of "." and ".." fails
    // with EISDIR.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        errno = EISDIR;
        return -1;
    }
    return ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::filesystem::path folder_of(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    // A bare name such as "t.dbf" has an empty parent, which stands for the working folder.
    return parent.empty() ? std::filesystem::path(".") : parent;
}

std::string random_suffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string out(6, 'x');
    // Each of the six characters is drawn from the 62 letters and digits; the generator is seeded
    // once per thread.
    for (char& c : out) c = kLetters[generator() % (sizeof kLetters - 1)];
    return out;
}

}  // namespace

File::File(const std::filesystem::path& path, Mode mode) {
    if (!try_open(path, mode)) throw_open(path, errno);
}

File::File(const Folder& folder, const std::string& name, Mode mode) {
    if (!try_open(folder, name, mode)) throw_open(folder / name, errno);
}

bool File::try_open(const std::filesystem::path& path, Mode mode) {
    // Any handle already held is closed first, even when the new open then fails.
    close();
    int fd = -1;
    switch (mode) {
        case Mode::ReadOnly:
            fd = open_regular(AT_FDCWD, path, O_RDONLY);
            break;
        case Mode::ReadWrite:
            fd = open_regular(AT_FDCWD, path, O_RDWR);
            break;
        case Mode::CreateNew: {
            // The folder is looked up and the name created inside it, so a CreateNew open needs
            // the folder to exist and accepts only a regular last name.
            const int folder = lookup_path(AT_FDCWD, folder_of(path), true);
            if (folder < 0) return false;
            fd = create_new(folder, path.filename().string());
            // Saved so that closing the folder handle does not change the errno the caller reads.
            const int err = errno;
            ::close(folder);
            errno = err;
            break;
        }
    }
    if (fd < 0) return false;
    fd_ = fd;
    writable_ = mode != Mode::ReadOnly;
    path_ = path;
    return true;
}

bool File::try_open(const Folder& folder, const std::string& name, Mode mode) {
    close();
    int fd = -1;
    // Only a name directly inside the folder is accepted here.
    if (name.find('/') != std::string::npos) {
        errno = EISDIR;
        return false;
    }
    switch (mode) {
        case Mode::ReadOnly:
            fd = open_regular(folder.fd(), name, O_RDONLY);
            break;
        case Mode::ReadWrite:
            fd = open_regular(folder.fd(), name, O_RDWR);
            break;
        case Mode::CreateNew:
            fd = create_new(folder.fd(), name);
            break;
    }
    if (fd < 0) return false;
    fd_ = fd;
    writable_ = mode != Mode::ReadOnly;
    path_ = folder / name;
    return true;
}

// The source is left with fd_ set to -1, so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      writable_(other.writable_),
      path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The handle this object held is closed before it takes over the other's.
        close();
        fd_ = std::exchange(other.fd_, -1);
        writable_ = other.writable_;
        path_ = std::move(other.path_);
    }
    return *this;
}

File::~File() {
    close();
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

size_t File::read_at(uint64_t offset, char* out, size_t size) const {
    size_t done = 0;
    while (done < size) {
        // Interrupted calls are retried; a zero return is end of file, so the count returned may
        // be less than size.
        const ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_io(ErrorCode::ReadError, "Cannot read file", path_, errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::string File::read_exact(uint64_t offset, size_t size) const {
    std::string data(size, '\0');
    // A short read throws, so the returned string always has exactly size bytes.
    if (read_at(offset, data.data(), size) != size)
        throw EDBEngineError(ErrorCode::ReadError, "Unexpected end of file.",
                             {file_context(path_)});
    return data;
}

void File::write_at(uint64_t offset, std::string_view data) {
    // A non-zero result from the fault hook is thrown as if the write itself had failed with that
    // errno.
    if (const int err = io_faults::before_write(path_))
        throw_io(ErrorCode::WriteError, "Cannot write file", path_, err);
    size_t done = 0;
    while (done < data.size()) {
        // Partial writes are continued from where they stopped until every byte is written.
        const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_io(ErrorCode::WriteError, "Cannot write file", path_, errno);
        }
        done += static_cast<size_t>(n);
    }
}

uint64_t File::size() const {
    return static_cast<uint64_t>(status().st_size);
}

void File::truncate(uint64_t size) {
    if (const int err = io_faults::before_write(path_))
        throw_io(ErrorCode::WriteError, "Cannot write file", path_, err);
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw_io(ErrorCode::WriteError, "Cannot write file", path_, errno);
}

void File::sync() {
    io_faults::before_sync(path_);
    // fdatasync flushes the data and whatever metadata is needed to read it back.
    if (::fdatasync(fd_) != 0) throw_io(ErrorCode::WriteError, "Cannot write file", path_, errno);
}

struct stat File::status() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw_io(ErrorCode::ReadError, "Cannot read file", path_, errno);
    return st;
}

std::pair<dev_t, ino_t> File::identity() const {
    const struct stat st = status();
    return {st.st_dev, st.st_ino};
}

uint64_t File::next_hole(uint64_t from) const {
    const off_t at = ::lseek(fd_, static_cast<off_t>(from), SEEK_HOLE);
    // Without SEEK_HOLE support the file counts as written through.
    return at < 0 ? size() : static_cast<uint64_t>(at);
}

std::optional<struct stat> status_of(const std::filesystem::path& path) {
    // A failed lookup or fstat gives nullopt; the handle is closed either way.
    const int found = lookup_path(AT_FDCWD, path, true);
    if (found < 0) return std::nullopt;
    struct stat st {};
    const bool known = ::fstat(found, &st) == 0;
    ::close(found);
    if (!known) return std::nullopt;
    return st;
}

// ---- Folder ----------------------------------------------------------------------------------

Folder::Folder(const std::filesystem::path& path) : path_(path) {
    const int fd = lookup_path(AT_FDCWD, path, true);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES)
            if (const auto link = last_refused_link()) throw_refused_link(*link, path);
        if (err == EACCES || err == EPERM)
            throw EDBEngineError(ErrorCode::AccessDenied, {"Folder: " + path.string()});
        throw EDBEngineError(ErrorCode::FolderNotFound, {"Folder: " + path.string()});
    }
    // Owned by a shared_ptr so that copies share the descriptor and the last copy closes it.
    // Because it is set before the check below, a throw from that check still closes the
    // descriptor.
    fd_ = std::shared_ptr<const int>(new int(fd), [](const int* owned) {
        ::close(*owned);
        delete owned;
    });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
        throw EDBEngineError(ErrorCode::FolderNotFound, {"Folder: " + path.string()});
}

Folder Folder::holding(const std::filesystem::path& file) {
    return Folder(folder_of(file));
}

bool Folder::holds(const std::string& name) const {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes a link count as held even when it leads nowhere.
    return ::fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::string> Folder::names() const {
    std::vector<std::string> out;
    // A fresh descriptor is opened because closedir() closes the one fdopendir() was given, and
    // the shared one must stay open.
    const int listing = ::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return out;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return out;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Names come in the order readdir returns them.
        if (name != "." && name != "..") out.push_back(name);
    }
    ::closedir(dir);
    return out;
}

void Folder::remove(const std::string& name) const noexcept {
    ::unlinkat(fd(), name.c_str(), 0);
}

void Folder::sync() const {
    // Synced through a fresh descriptor of the same folder, opened and closed here.
    const int fd = ::openat(this->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // best effort: the change itself already happened
    ::fsync(fd);
    ::close(fd);
}

// ---- TemporaryFile ---------------------------------------------------------------------------

TemporaryFile::TemporaryFile(const std::filesystem::path& target)
    : folder_(Folder::holding(target)), target_(target.filename().string()) {
    create();
}

TemporaryFile::TemporaryFile(const Folder& folder, const std::string& target)
    : folder_(folder), target_(target) {
    create();
}

void TemporaryFile::create() {
    for (int attempt = 0;; ++attempt) {
        // The name takes the form target.XXXXXX.tmp, next to the target.
        std::string candidate = target_ + "." + random_suffix() + ".tmp";
        if (file_.try_open(folder_, candidate, File::Mode::CreateNew)) {
            name_ = std::move(candidate);
            return;
        }
        const int err = errno;
        // The name is a random one of ours: what stops it is the folder.
        if (err == EACCES || err == EPERM || err == EROFS)
            throw EDBEngineError(ErrorCode::AccessDenied, "No new file may be made in the folder.",
                                 {"Folder: " + folder_.path().string()});
        // Only a name clash is retried, up to 101 attempts in all; any other error is thrown at
        // once.
        if (err != EEXIST || attempt == 100) throw_open(folder_ / candidate, err);
    }
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      target_(std::move(other.target_)),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      placed_(std::exchange(other.placed_, true)) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        // Any file this object still holds is removed before it takes over the other's.
        remove();
        folder_ = std::move(other.folder_);
        target_ = std::move(other.target_);
        name_ = std::move(other.name_);
        file_ = std::move(other.file_);
        placed_ = std::exchange(other.placed_, true);
    }
    return *this;
}

TemporaryFile::~TemporaryFile() {
    remove();
}

void TemporaryFile::remove() {
    file_.close();
    // Removes only a file that exists under a name and was not put in place; placed_ then blocks a
    // second removal.
    if (!placed_ && !name_.empty()) folder_.remove(name_);
    placed_ = true;
}

void TemporaryFile::take_access_of(const struct stat& like) {
    // Best effort: the owner where the runner may give it, else the group alone, else the file
    // stays the runner's. The mode comes last, since a change of owner may clear mode bits.
    if (::fchown(file_.fd(), like.st_uid, like.st_gid) != 0 &&
        ::fchown(file_.fd(), static_cast<uid_t>(-1), like.st_gid) != 0) {
        // Neither could be given: nothing more to try.
    }
    (void)::fchmod(file_.fd(), like.st_mode & kCarriedAccessBits);
}

void TemporaryFile::replace() {
    // The data is flushed before the rename, so the target's name never leads to a file whose data
    // is not yet on disk.
    file_.sync();
    if (::renameat(folder_.fd(), name_.c_str(), folder_.fd(), target_.c_str()) != 0)
        throw_io(ErrorCode::WriteError, "Cannot replace file", folder_ / target_, errno);
    placed_ = true;
    // Flushes the rename itself, once placed_ is already set.
    folder_.sync();
}

void TemporaryFile::place_new() {
    file_.sync();
    const int folder = folder_.fd();
    // RENAME_NOREPLACE fails with EEXIST when the target exists, and throw_open reports that as
    // FileExists.
    if (::renameat2(folder, name_.c_str(), folder, target_.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        // File systems without RENAME_NOREPLACE: a hard link fails the same way on an
        // existing name.
        if (err == EINVAL || err == ENOSYS) {
            if (::linkat(folder, name_.c_str(), folder, target_.c_str(), 0) == 0) {
                // After the link succeeds both names lead to the file, so the temporary name is
                // dropped.
                folder_.remove(name_);
                err = 0;
            } else {
                err = errno;
            }
        }
        if (err != 0) throw_open(folder_ / target_, err);
    }
    placed_ = true;
    // Flushes the new entry to disk, as in replace().
    folder_.sync();
}

}  // namespace engine

#include "engine/file_io.h"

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

namespace engine {

namespace {

[[noreturn]] void throw_io(ErrorCode code, const char* what, const std::filesystem::path& path,
                           int err) {
    throw EDBEngineError(code, std::string(what) + ": " + std::strerror(err) + ".",
                         {file_context(path)});
}

[[noreturn]] void throw_open(const std::filesystem::path& path, int err) {
    if (err == ENOENT)
        throw EDBEngineError(ErrorCode::TableNotFound, "File does not exist.",
                             {file_context(path)});
    if (err == EEXIST) throw EDBEngineError(ErrorCode::FileExists, {file_context(path)});
    if (err == EACCES || err == EPERM || err == EROFS)
        throw EDBEngineError(ErrorCode::AccessDenied, {file_context(path)});
    if (err == EISDIR)
        throw EDBEngineError(ErrorCode::TableNotFound, "Not a regular file.", {file_context(path)});
    throw_io(ErrorCode::ReadError, "Cannot open file", path, err);
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens an existing regular file. The name is first only looked up (O_PATH opens nothing), so
// a device or pipe that a link leads to is never opened; the file found is then opened through
// that lookup, so the checked file and the opened one are the same.
int open_regular(const std::filesystem::path& path, int access) {
    const int probe = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (probe < 0) return -1;
    struct stat found {};
    if (::fstat(probe, &found) != 0 || !S_ISREG(found.st_mode)) {
        ::close(probe);
        errno = EISDIR;
        return -1;
    }
    // O_NOCTTY and O_NONBLOCK matter only if the name was swapped for something else between
    // the two steps; the identity check below then refuses it anyway.
    const int flags = access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    char through[32];
    std::snprintf(through, sizeof through, "/proc/self/fd/%d", probe);
    int fd = ::open(through, flags);
    if (fd < 0 && errno == ENOENT) fd = ::open(path.c_str(), flags);  // no /proc mounted
    const int err = errno;
    ::close(probe);
    if (fd < 0) {
        errno = err;
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !same_file(found, opened)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

std::string random_suffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string out(6, 'x');
    for (char& c : out) c = kLetters[generator() % (sizeof kLetters - 1)];
    return out;
}

}  // namespace

File::File(const std::filesystem::path& path, Mode mode) {
    if (!try_open(path, mode)) throw_open(path, errno);
}

bool File::try_open(const std::filesystem::path& path, Mode mode) {
    close();
    int fd = -1;
    switch (mode) {
        case Mode::ReadOnly:
            fd = open_regular(path, O_RDONLY);
            break;
        case Mode::ReadWrite:
            fd = open_regular(path, O_RDWR);
            break;
        case Mode::CreateNew:
            // O_EXCL with O_CREAT fails on any existing name, a link (even a dangling one)
            // included; O_NOFOLLOW says so once more.
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            break;
    }
    if (fd < 0) return false;
    fd_ = fd;
    writable_ = mode != Mode::ReadOnly;
    path_ = path;
    return true;
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      writable_(other.writable_),
      path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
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
    if (read_at(offset, data.data(), size) != size)
        throw EDBEngineError(ErrorCode::ReadError, "Unexpected end of file.",
                             {file_context(path_)});
    return data;
}

void File::write_at(uint64_t offset, std::string_view data) {
    if (const int err = io_faults::before_write(path_))
        throw_io(ErrorCode::WriteError, "Cannot write file", path_, err);
    size_t done = 0;
    while (done < data.size()) {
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

// ---- TemporaryFile ---------------------------------------------------------------------------

TemporaryFile::TemporaryFile(const std::filesystem::path& target) {
    const std::string stem = target.string() + ".";
    for (int attempt = 0;; ++attempt) {
        std::filesystem::path candidate = stem + random_suffix() + ".tmp";
        if (file_.try_open(candidate, File::Mode::CreateNew)) {
            path_ = std::move(candidate);
            return;
        }
        const int err = errno;
        // The name is a random one of ours: what stops it is the folder.
        if (err == EACCES || err == EPERM || err == EROFS)
            throw EDBEngineError(ErrorCode::AccessDenied, "No new file may be made in the folder.",
                                 {"Folder: " + target.parent_path().string()});
        if (err != EEXIST || attempt == 100) throw_open(candidate, err);
    }
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : file_(std::move(other.file_)),
      path_(std::move(other.path_)),
      placed_(std::exchange(other.placed_, true)) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        remove();
        file_ = std::move(other.file_);
        path_ = std::move(other.path_);
        placed_ = std::exchange(other.placed_, true);
    }
    return *this;
}

TemporaryFile::~TemporaryFile() {
    remove();
}

void TemporaryFile::remove() {
    file_.close();
    if (!placed_ && !path_.empty()) ::unlink(path_.c_str());
    placed_ = true;
}

void TemporaryFile::take_access_of(const struct stat& like) {
    // Best effort, in the order that keeps the mode: a change of owner may clear set-id bits.
    if (::fchown(file_.fd(), like.st_uid, like.st_gid) != 0)
        (void)::fchown(file_.fd(), static_cast<uid_t>(-1), like.st_gid);
    (void)::fchmod(file_.fd(), like.st_mode & 07777);
}

void TemporaryFile::replace(const std::filesystem::path& target) {
    file_.sync();
    if (::rename(path_.c_str(), target.c_str()) != 0)
        throw_io(ErrorCode::WriteError, "Cannot replace file", target, errno);
    placed_ = true;
    sync_directory(target.parent_path());
}

void TemporaryFile::place_new(const std::filesystem::path& target) {
    file_.sync();
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        // File systems without RENAME_NOREPLACE: a hard link fails the same way on an
        // existing name.
        if (err == EINVAL || err == ENOSYS) {
            if (::link(path_.c_str(), target.c_str()) == 0) {
                ::unlink(path_.c_str());
                err = 0;
            } else {
                err = errno;
            }
        }
        if (err != 0) throw_open(target, err);
    }
    placed_ = true;
    sync_directory(target.parent_path());
}

void sync_directory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // best effort: the rename itself already happened
    ::fsync(fd);
    ::close(fd);
}

}  // namespace engine

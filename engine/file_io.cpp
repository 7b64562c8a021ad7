#include "engine/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

}  // namespace

File::File(const std::filesystem::path& path, Mode mode) {
    if (!try_open(path, mode)) {
        const int err = errno;
        if (err == ENOENT)
            throw EDBEngineError(ErrorCode::TableNotFound, "File does not exist.",
                                 {file_context(path)});
        if (err == EEXIST)
            throw EDBEngineError(ErrorCode::TableExists, "File already exists.",
                                 {file_context(path)});
        if (err == EACCES || err == EPERM || err == EROFS)
            throw EDBEngineError(ErrorCode::AccessDenied, "Permission denied.",
                                 {file_context(path)});
        throw_io(ErrorCode::ReadError, "Cannot open file", path, err);
    }
}

bool File::try_open(const std::filesystem::path& path, Mode mode) {
    close();
    // Non-blocking, so that opening a pipe or device named like a table cannot hang; it has no
    // effect on regular files, and anything else is refused below.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
        case Mode::ReadOnly:
            flags |= O_RDONLY;
            break;
        case Mode::ReadWrite:
            flags |= O_RDWR;
            break;
        case Mode::CreateNew:
            flags |= O_RDWR | O_CREAT | O_EXCL;
            break;
        case Mode::CreateTruncate:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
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
    io_faults::before_write();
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
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw_io(ErrorCode::ReadError, "Cannot read file", path_, errno);
    return static_cast<uint64_t>(st.st_size);
}

void File::sync() {
    if (::fdatasync(fd_) != 0) throw_io(ErrorCode::WriteError, "Cannot write file", path_, errno);
}

std::pair<dev_t, ino_t> File::identity() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw_io(ErrorCode::ReadError, "Cannot read file", path_, errno);
    return {st.st_dev, st.st_ino};
}

void sync_directory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // best effort: the rename itself already happened
    ::fsync(fd);
    ::close(fd);
}

}  // namespace engine

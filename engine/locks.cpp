/*
 * Wraps fcntl open-file-description locks: exclusive attempts retried with a pause, single shared
 * attempts, and F_OFD_GETLK probes that ask whether another descriptor holds a byte. A lock
 * conflict (EAGAIN, EACCES or EINTR) comes back as false, and any other errno as an EDBEngineError
 * with LockFailed. ByteLock holds one such byte and unlocks it on release, on move-assignment and
 * on destruction; a moved-from ByteLock holds nothing.
 */
#include "engine/locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/engine_error.h"

namespace engine::locks {

namespace {

struct flock byte_range(short type, uint64_t offset, uint64_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    lock.l_pid = 0;  // required by open-file-description locks
    return lock;
}

int set_lock(int fd, short type, uint64_t offset, uint64_t length) {
    struct flock lock = byte_range(type, offset, length);
    // Open-file-description locks belong to the descriptor, not the process, so closing
    // another descriptor of the same file does not drop them.
    return ::fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

bool try_lock(int fd, uint64_t offset, uint64_t length, Patience patience) {
    // Short makes 5 tries 20 ms apart, about 100 ms; Long makes 200 tries 5 ms apart, about one
    // second, so the caller is never blocked for long.
    const int attempts = patience == Patience::Short ? 5 : 200;
    const auto pause = std::chrono::milliseconds(patience == Patience::Short ? 20 : 5);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (set_lock(fd, F_WRLCK, offset, length) == 0) return true;
        // EINTR is treated like a busy lock and tried again after the pause.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            throw EDBEngineError(ErrorCode::LockFailed,
                                 std::string("Cannot lock: ") + std::strerror(errno) + ".", {});
        std::this_thread::sleep_for(pause);
    }
    return false;
}

bool try_lock_shared_once(int fd, uint64_t offset, uint64_t length) {
    if (set_lock(fd, F_RDLCK, offset, length) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR)
        throw EDBEngineError(ErrorCode::LockFailed,
                             std::string("Cannot lock: ") + std::strerror(errno) + ".", {});
    return false;
}

void unlock(int fd, uint64_t offset, uint64_t length) {
    set_lock(fd, F_UNLCK, offset, length);
}

namespace {
bool conflicting_lock(int fd, uint64_t offset, short probe) {
    struct flock lock = byte_range(probe, offset, 1);
    // F_OFD_GETLK overwrites the probe with a conflicting lock, or sets l_type to F_UNLCK when
    // there is none; locks held through this same descriptor never conflict with it.
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
        throw EDBEngineError(ErrorCode::LockFailed,
                             std::string("Cannot test a lock: ") + std::strerror(errno) + ".", {});
    return lock.l_type != F_UNLCK;
}
}  // namespace

bool held_elsewhere(int fd, uint64_t offset) {
    // An exclusive probe conflicts with every lock, a shared one only with exclusive locks.
    return conflicting_lock(fd, offset, F_WRLCK);
}

bool held_exclusively_elsewhere(int fd, uint64_t offset) {
    return conflicting_lock(fd, offset, F_RDLCK);
}

bool whole_file_held_elsewhere(int fd) {
    struct flock lock = byte_range(F_WRLCK, 0, 1);
    // Unlike the other probes, a failing fcntl here counts as not held instead of throwing, so
    // refused can still build its error.
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return false;
    // Length 0 reaches past the end of the file, however it grows.
    return lock.l_len == 0 || uint64_t(lock.l_start) + uint64_t(lock.l_len) > kAppend;
}

EDBEngineError refused(ErrorCode code, int fd, std::vector<std::string> context) {
    // Only a whole-file lock gets this wording; any other refusal keeps the code's own
    // description.
    if (whole_file_held_elsewhere(fd))
        return EDBEngineError(code,
                              "Another program has the table open (a lock over the whole "
                              "file): close it first.",
                              std::move(context));
    return EDBEngineError(code, std::move(context));
}

// std::exchange leaves the source with fd_ at -1, so its destructor unlocks nothing.
ByteLock::ByteLock(ByteLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), offset_(other.offset_) {}

ByteLock& ByteLock::operator=(ByteLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        offset_ = other.offset_;
    }
    return *this;
}

bool ByteLock::acquire(int fd, uint64_t offset, Patience patience) {
    // The byte held before is released even when the new attempt fails, so a failed acquire leaves
    // held() false.
    release();
    if (!try_lock(fd, offset, 1, patience)) return false;
    fd_ = fd;
    offset_ = offset;
    return true;
}

bool ByteLock::acquire_shared(int fd, uint64_t offset) {
    release();
    if (!try_lock_shared_once(fd, offset, 1)) return false;
    fd_ = fd;
    offset_ = offset;
    return true;
}

void ByteLock::release() {
    // After the first call fd_ is -1, so a second release or the destructor does nothing.
    if (fd_ >= 0) unlock(fd_, offset_, 1);
    fd_ = -1;
}

}  // namespace engine::locks

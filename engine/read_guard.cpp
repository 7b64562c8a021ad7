#include "engine/read_guard.h"

#include <chrono>
#include <thread>

#include "engine/io_faults.h"

namespace engine {

namespace {
constexpr int kDefaultWaitMs = 2000;
std::optional<int> wait_for_tests;
}  // namespace

void set_read_lock_wait_for_tests(std::optional<int> milliseconds) {
    wait_for_tests = milliseconds;
}

void IndexReadGuard::acquire(const mdx::MdxFile& file, bool wait_for_lock) {
    release();
    file_ = &file;
    const int fd = file.file().fd();
    struct StopWaiting {
        locks::ByteLock& waiting;
        ~StopWaiting() { waiting.release(); }
    } stop_waiting{waiting_};
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(wait_for_tests.value_or(kDefaultWaitMs));
    for (;;) {
        if (lock_.acquire_shared(fd, locks::kIndex)) {
            shield_ = ReadShield::Locked;
            silent_holder_.reset();
            return;
        }
        if (!wait_for_lock && locks::held_elsewhere(fd, locks::kReadersWelcome)) {
            at_start_ = file.stamp_on_disk();
            // Said after the stamp: the batch was between its changes when the stamp was read.
            if (!wait_for_lock && locks::held_elsewhere(fd, locks::kReadersWelcome)) {
                shield_ = ReadShield::Between;
                return;
            }
            continue;
        }
        const bool waited_enough = std::chrono::steady_clock::now() >= deadline;
        if (silent_holder_ || waited_enough) {
            at_start_ = file.stamp_on_disk();
            if (waited_enough || at_start_ == *silent_holder_) {
                silent_holder_ = at_start_;
                shield_ = ReadShield::Unguarded;
                return;
            }
            silent_holder_.reset();  // the holder wrote: wait for it as for anyone
        }
        // Said once: a batch of ours then makes room for us between two of its records.
        if (!waiting_.held()) waiting_.acquire_shared(fd, locks::kReaderWaiting);
        io_faults::pause_point("read waits for the lock");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void IndexReadGuard::release() {
    lock_.release();
    shield_ = ReadShield::None;
}

bool IndexReadGuard::still_valid() const {
    switch (shield_) {
        case ReadShield::Locked:
            return true;
        case ReadShield::Between:
            // A batch writes its new records and blocks past the ends of the files, where no
            // reader looks: only the headers tell of a change readers see.
            return file_->stamp_on_disk().bytes == at_start_.bytes &&
                   locks::held_elsewhere(file_->file().fd(), locks::kReadersWelcome);
        case ReadShield::Unguarded:
            return file_->stamp_on_disk() == at_start_;
        case ReadShield::None:
            break;
    }
    return false;
}

void IndexReadGuard::restamp() {
    if (shield_ == ReadShield::Between || shield_ == ReadShield::Unguarded)
        at_start_ = file_->stamp_on_disk();
}

}  // namespace engine

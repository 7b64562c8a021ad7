/*
 * StoppedWriter forks a child that runs `write` with an engine pause hook installed. At the chosen
 * write the child sends a byte on one pipe and blocks reading the other, so the parent knows it
 * has stopped. The parent later releases it in finish(), which also collects its exit status.
 * ReadBeside runs a read on its own thread and uses a pause hook, a mutex and a condition variable
 * to report when the read reaches a waiting point or ends.
 */
#include "tests/support/stopped_writer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

#include "engine/io_faults.h"

namespace test_support {

StoppedWriter::StoppedWriter(const std::function<void()>& write, long step) {
    if (::pipe(stopped_pipe_) != 0 || ::pipe(resume_pipe_) != 0)
        throw std::runtime_error("cannot make a pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork");
    if (pid_ == 0) {
        long writes = 0;
        engine::io_faults::set_pause_hook([&](std::string_view where) {
            // Only "write" pause points are counted. Writes 0 to step-1 pass, so with step = 2 the
            // third write stops.
            if (where != "write" || writes++ != step) return;
            char byte = 's';
            // A failed pipe exchange ends the child with 3, which cannot be mistaken for 0
            // (success) or 1 (a thrown write).
            if (::write(stopped_pipe_[1], &byte, 1) != 1 || ::read(resume_pipe_[0], &byte, 1) != 1)
                ::_exit(3);
        });
        try {
            write();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(stopped_pipe_[1]);
    ::close(resume_pipe_[0]);
    // The parent closed its copy of the child's write end above, which is what lets this read see
    // end of file when the child exits without stopping.
    char byte = 0;
    // End of file instead of a byte: the child ended without reaching the step.
    stopped_ = ::read(stopped_pipe_[0], &byte, 1) == 1;
}

StoppedWriter::~StoppedWriter() {
    finish();
}

int StoppedWriter::finish() {
    // A second call returns -1 without waiting again, so an explicit finish() followed by the
    // destructor waits only once.
    if (finished_) return -1;
    finished_ = true;
    char byte = 'r';
    // Only a stopped child is blocked on the resume pipe; an unstopped one has already ended or is
    // ending by itself.
    if (stopped_ && ::write(resume_pipe_[1], &byte, 1) != 1) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(stopped_pipe_[0]);
    ::close(resume_pipe_[1]);
    // A child ended by a signal reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ReadBeside::ReadBeside(std::function<void()> read) {
    engine::io_faults::set_pause_hook([this](std::string_view where) {
        // Other pause points return at once without touching the shared state.
        if (where != "read waits for the lock" && where != "check waits for writers") return;
        std::lock_guard lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
    });
    // The hook is set before the thread starts, so the read's first wait cannot be missed.
    thread_ = std::thread([this, read = std::move(read)] {
        read();
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    });
}

ReadBeside::~ReadBeside() {
    join();
    // The hook captures `this`, so it is cleared only after the thread has ended.
    engine::io_faults::set_pause_hook(nullptr);
}

void ReadBeside::wait_until_waiting_or_done() {
    std::unique_lock lock(mutex_);
    // The predicate also covers a flag set before this call and any spurious wakeup.
    changed_.wait(lock, [&] { return waiting_ || done_; });
}

void ReadBeside::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace test_support

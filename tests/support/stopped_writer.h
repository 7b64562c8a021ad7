#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace test_support {

// Another program in the middle of a write: `write` runs in a child process that stops before
// its file write number `step` (counting from 0) and holds whatever locks it took, until
// finish() lets it go on.
class StoppedWriter {
  public:
    StoppedWriter(const std::function<void()>& write, long step);
    StoppedWriter(const StoppedWriter&) = delete;
    StoppedWriter& operator=(const StoppedWriter&) = delete;
    ~StoppedWriter();

    // False when the write made fewer writes than `step` (it then ran to its end).
    bool stopped() const { return stopped_; }
    // Lets the writer go on and waits for it; its exit status (0: the write succeeded).
    int finish();

  private:
    int stopped_pipe_[2]{-1, -1};
    int resume_pipe_[2]{-1, -1};
    pid_t pid_ = -1;
    bool stopped_ = false;
    bool finished_ = false;
};

// A read on a thread of its own, beside a stopped writer: tells when the read first waits
// for the writer (at the engine's pause points "read waits for the lock" and "check waits for
// writers"), so that the test lets the writer go on only then, or once the read is done.
class ReadBeside {
  public:
    explicit ReadBeside(std::function<void()> read);
    ReadBeside(const ReadBeside&) = delete;
    ReadBeside& operator=(const ReadBeside&) = delete;
    ~ReadBeside();

    void wait_until_waiting_or_done();
    // Waits for the read to end.
    void join();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace test_support

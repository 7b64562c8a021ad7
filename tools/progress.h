#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace tools {

// Progress of a long piece of work on standard error. Nothing is shown during the first
// second, so quick runs stay quiet; then one line, rewritten in place on a terminal and
// repeated every few seconds otherwise.
class Progress {
  public:
    Progress(std::ostream& err, bool terminal, std::string label,
             std::optional<std::uint64_t> total = std::nullopt);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Cheap enough to call for every item.
    void update(std::uint64_t done);
    // Ends the progress line, if one was shown.
    void finish();
    // Says on a line of its own what comes next, when the work has already taken a while.
    void note(const std::string& text);

  private:
    void show(std::uint64_t done);

    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    bool terminal_;
    std::string label_;
    std::optional<std::uint64_t> total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point next_show_;
    std::uint64_t calls_ = 0;
    bool shown_ = false;
};

// For one long call that reports no progress of its own: says `text` once on standard error
// if the call is still running after a second.
class SlowCallNotice {
  public:
    SlowCallNotice(std::ostream& err, std::string text);
    ~SlowCallNotice();
    SlowCallNotice(const SlowCallNotice&) = delete;
    SlowCallNotice& operator=(const SlowCallNotice&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread timer_;
};

// Whether standard error / standard output is a terminal.
bool stderr_is_terminal();
bool stdout_is_terminal();

}  // namespace tools

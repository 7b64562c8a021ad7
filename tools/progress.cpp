/*
 * Reports progress of long work on standard error. Progress stays silent for its first second,
 * then redraws one line in place on a terminal or prints a fresh line every five seconds
 * elsewhere; finish() ends an open line, and note() does so before printing its own text.
 * SlowCallNotice runs a timer thread that prints its text after a second unless the destructor
 * stops it first.
 */
#include "tools/progress.h"

#include <unistd.h>

namespace tools {

Progress::Progress(std::ostream& err, bool terminal, std::string label,
                   std::optional<std::uint64_t> total)
    : err_(err), terminal_(terminal), label_(std::move(label)), total_(total) {
    // The first line can appear only one second after construction, so quick runs print nothing.
    next_show_ = start_ + std::chrono::seconds(1);
}

Progress::~Progress() {
    finish();
}

void Progress::update(std::uint64_t done) {
    // Reading the clock for every record would cost more than some of the work measured.
    if (++calls_ % 1024 != 0) return;
    auto now = Clock::now();
    if (now < next_show_) return;
    // Redraws on a terminal are cheap and in place; a log or pipe gets a new line each time, so it
    // is written far less often.
    next_show_ = now + (terminal_ ? std::chrono::milliseconds(200) : std::chrono::seconds(5));
    show(done);
}

void Progress::show(std::uint64_t done) {
    // The carriage return moves back to the line start, so the new text overwrites the old.
    if (terminal_) err_ << '\r';
    err_ << label_ << ": " << done;
    // The check on zero avoids dividing by zero; with 250 done of 1000 this prints " of 1000
    // (25%)".
    if (total_ && *total_ > 0) err_ << " of " << *total_ << " (" << done * 100 / *total_ << "%)";
    if (terminal_) {
        // The trailing spaces cover characters left over when the new line is shorter than the
        // previous one.
        err_ << "   " << std::flush;
    } else {
        err_ << std::endl;
    }
    shown_ = true;
}

void Progress::finish() {
    if (shown_ && terminal_) err_ << '\n' << std::flush;
    shown_ = false;
}

void Progress::note(const std::string& text) {
    // Within the first second no progress line has been shown, so the note would only add noise.
    if (Clock::now() - start_ < std::chrono::seconds(1)) return;
    finish();
    err_ << text << std::endl;
}

SlowCallNotice::SlowCallNotice(std::ostream& err, std::string text)
    : timer_([this, &err, text = std::move(text)](std::stop_token stop) {
          std::unique_lock lock(mutex_);
          // The predicate never holds, so the wait ends only when one second passes or the
          // destructor requests a stop; spurious wakeups cannot end it early.
          wake_.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
          if (!stop.stop_requested()) err << text << std::endl;
      }) {}

// The timer thread is stopped and joined before the members it uses go.
SlowCallNotice::~SlowCallNotice() {
    timer_.request_stop();
    timer_.join();
}

bool stderr_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool stdout_is_terminal() {
    return isatty(STDOUT_FILENO) == 1;
}

}  // namespace tools

/*
 * Keeps the test hooks' state in file-scope globals that before_write and before_sync consult on
 * each file operation. A write runs the pause hook first, then the crash budget, then the one-time
 * failing write, and only then the count and the journal.
 */
#include "engine/io_faults.h"

#include <cerrno>

namespace engine::io_faults {

namespace {
// Single-threaded engine: plain globals are enough for a test hook.
std::optional<long> budget;
long made = 0;
std::optional<long> failing;  // counts down to the write that fails
bool recording = false;
std::vector<std::string> journal;
std::function<void(std::string_view)> pause_hook;
}  // namespace

void set_pause_hook(std::function<void(std::string_view where)> hook) {
    pause_hook = std::move(hook);
}

void pause_point(std::string_view where) {
    if (pause_hook) pause_hook(where);
}

void set_write_budget(std::optional<long> steps) {
    budget = steps;
    made = 0;
}

long writes_made() {
    return made;
}

void set_failing_write(std::optional<long> step) {
    failing = step;
}

void start_recording() {
    journal.clear();
    recording = true;
}

std::vector<std::string> stop_recording() {
    recording = false;
    return std::move(journal);
}

int before_write(const std::filesystem::path& file) {
    pause_point("write");
    if (budget) {
        if (*budget <= 0) throw SimulatedCrash();
        --*budget;
    }
    // The post-decrement tests the old value: set_failing_write(2) lets writes 0 and 1 through and
    // fails the third with ENOSPC, and that failed write is not counted in made.
    if (failing && (*failing)-- == 0) {
        failing.reset();
        return ENOSPC;
    }
    ++made;
    if (recording) journal.push_back("write " + file.filename().string());
    return 0;
}

void before_sync(const std::filesystem::path& file) {
    if (recording) journal.push_back("sync " + file.filename().string());
}

}  // namespace engine::io_faults

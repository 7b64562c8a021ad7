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
std::function<void(const std::filesystem::path&)> sync_action;
}  // namespace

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
    if (budget) {
        if (*budget <= 0) throw SimulatedCrash();
        --*budget;
    }
    if (failing && (*failing)-- == 0) {
        failing.reset();
        return ENOSPC;
    }
    ++made;
    if (recording) journal.push_back("write " + file.filename().string());
    return 0;
}

void set_sync_action(std::function<void(const std::filesystem::path&)> action) {
    sync_action = std::move(action);
}

void before_sync(const std::filesystem::path& file) {
    if (sync_action) sync_action(file);
    if (recording) journal.push_back("sync " + file.filename().string());
}

}  // namespace engine::io_faults

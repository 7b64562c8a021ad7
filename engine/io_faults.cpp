#include "engine/io_faults.h"

namespace engine::io_faults {

namespace {
// Single-threaded engine: plain globals are enough for a test hook.
std::optional<long> budget;
long made = 0;
bool recording = false;
std::vector<std::string> journal;
}  // namespace

void set_write_budget(std::optional<long> steps) {
    budget = steps;
    made = 0;
}

long writes_made() {
    return made;
}

void start_recording() {
    journal.clear();
    recording = true;
}

std::vector<std::string> stop_recording() {
    recording = false;
    return std::move(journal);
}

void before_write(const std::filesystem::path& file) {
    if (budget) {
        if (*budget <= 0) throw SimulatedCrash();
        --*budget;
    }
    ++made;
    if (recording) journal.push_back("write " + file.filename().string());
}

void before_sync(const std::filesystem::path& file) {
    if (recording) journal.push_back("sync " + file.filename().string());
}

}  // namespace engine::io_faults

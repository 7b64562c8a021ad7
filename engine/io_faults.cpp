#include "engine/io_faults.h"

namespace engine::io_faults {

namespace {
// Single-threaded engine: plain globals are enough for a test hook.
std::optional<long> budget;
long made = 0;
}  // namespace

void set_write_budget(std::optional<long> steps) {
    budget = steps;
    made = 0;
}

long writes_made() {
    return made;
}

void before_write() {
    if (budget) {
        if (*budget <= 0) throw SimulatedCrash();
        --*budget;
    }
    ++made;
}

}  // namespace engine::io_faults

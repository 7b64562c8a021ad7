#pragma once

#include <optional>
#include <stdexcept>

namespace engine::io_faults {

// Test hook that stops the engine's file writes part-way, to prove that a table survives a
// crash at any point of a write. Every write the engine makes to a table or index file is one
// step; once the budget is spent, the next write throws SimulatedCrash without touching the
// file, as if the process had died there.

struct SimulatedCrash : std::runtime_error {
    SimulatedCrash() : std::runtime_error("simulated crash before a file write") {}
};

// Allow `steps` more writes, then fail every write; nullopt removes the limit.
void set_write_budget(std::optional<long> steps);
// Writes made since the budget was last set (counted with or without a limit).
long writes_made();

// Engine-internal: called before each write.
void before_write();

}  // namespace engine::io_faults

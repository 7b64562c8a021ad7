#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Instead of a crash: the write numbered `step` (counting from 0, from now on) fails once with
// ENOSPC, as on a full disk, and the writes after it go through again. nullopt: none fails.
void set_failing_write(std::optional<long> step);

// While recording, every write and sync is noted as "write NAME" or "sync NAME" (NAME: the
// file's name without its folder), so tests can see the order in which data reaches the disk.
void start_recording();
std::vector<std::string> stop_recording();

// Pause points, to stop the engine part-way and let another process act meanwhile: `hook` is
// called at each point the engine passes, with its name ("write" before every file write and
// truncation; "check opened" and "check pass" when check has opened the files, and when it
// has taken their state and is about to judge them;
// "read waits for the lock" and "check waits for writers" before a reader pauses for a writer).
// nullptr removes it.
void set_pause_hook(std::function<void(std::string_view where)> hook);
void pause_point(std::string_view where);

// Engine-internal: called before each write (and truncation) and each sync of a file.
// before_write returns the error number the write is to fail with, or 0.
int before_write(const std::filesystem::path& file);
void before_sync(const std::filesystem::path& file);

}  // namespace engine::io_faults

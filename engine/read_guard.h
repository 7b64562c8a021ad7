#pragma once

#include <optional>

#include "engine/locks.h"
#include "engine/mdx_file.h"

namespace engine {

// How one read of the index is kept apart from writers, so that it never sees a change half
// made (the rule is written out in README.md, "Reading beside writers").
enum class ReadShield {
    None,       // not held
    Locked,     // a shared index lock: no writer that keeps the dBASE locks is at work
    Between,    // a batch of ours holds the index lock and says the index is whole
    Unguarded,  // the lock stayed held by someone who says nothing: read, then compare
};

class IndexReadGuard {
  public:
    IndexReadGuard() = default;
    IndexReadGuard(const IndexReadGuard&) = delete;
    IndexReadGuard& operator=(const IndexReadGuard&) = delete;

    // Takes the shared index lock, waiting a little for a writer's change to end. When a batch
    // of ours holds the lock and welcomes readers, reads go on beside it; when the lock stays
    // held longer than any one change takes, reads go on without it and are checked after.
    // `wait_for_lock`: do not read beside a batch; wait for the lock itself (a batch of ours
    // lets a waiting reader in between two records). For a read tried again after a batch
    // changed the index under it.
    void acquire(const mdx::MdxFile& file, bool wait_for_lock = false);
    void release();
    ReadShield shield() const { return shield_; }
    bool held() const { return shield_ != ReadShield::None; }
    // What was read since acquire (or the last restamp) may be trusted: under the lock,
    // always; otherwise when the index is as it was and a batch still welcomes readers.
    bool still_valid() const;
    // From now on, still_valid compares with the index as it is now.
    void restamp();

  private:
    const mdx::MdxFile* file_ = nullptr;
    locks::ByteLock lock_;
    locks::ByteLock waiting_;  // held while this reader waits (locks::kReaderWaiting)
    ReadShield shield_ = ReadShield::None;
    mdx::DiskStamp at_start_;
    // The index as it was when the lock was last found held by someone silent for long: while
    // it stays so, the next reads do not wait again.
    std::optional<mdx::DiskStamp> silent_holder_;
};

// Test hook: how long a reader waits for the index lock before it reads without it
// (default two seconds, longer than any one change of a writer takes).
void set_read_lock_wait_for_tests(std::optional<int> milliseconds);

}  // namespace engine

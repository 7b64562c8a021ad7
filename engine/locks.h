#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_error.h"

namespace engine::locks {

// Byte-range locks at the offsets dBASE-compatible programs use, so that they and we see each
// other's locks. The bytes lie far past any real data and are never read or written.
constexpr uint64_t kBase = 0xEFFFFFFE;   // header lock byte; record r is locked at kBase - r
constexpr uint64_t kAppend = kBase + 1;  // held while a record is being appended
constexpr uint64_t kIndex = kBase;       // on the .mdx: held while keys are inserted or removed
constexpr uint32_t kMaxRecords = 1'000'000'000;  // dBASE's limit, keeps record bytes below kBase
// On the .mdx, ours alone (other programs never lock it): a writer of ours that holds the index
// lock for long (a batch) holds this byte shared while the index is whole, between its changes,
// so that readers may read without the index lock then (see README, "Reading beside writers").
constexpr uint64_t kReadersWelcome = kBase + 2;
// On the .mdx, ours alone: a reader that waits for the index lock holds this byte shared, so
// that a batch of ours holding the lock lets it in between two of its records.
constexpr uint64_t kReaderWaiting = kBase + 3;

inline uint64_t record_offset(uint32_t recno) {
    return kBase - recno;
}

// How long to keep trying before giving up; waits never block the caller for long.
enum class Patience {
    Short,  // record locks: held for a whole edit, so a refusal is reported at once
    Long,   // header, append and index locks: held only for one write, worth waiting for
};

// Takes an exclusive open-file-description lock on [offset, offset + length) of fd. Returns
// false when another descriptor (in this or another process) holds a conflicting lock.
// Throws EDBEngineError for other failures.
bool try_lock(int fd, uint64_t offset, uint64_t length, Patience patience);
// One attempt at a shared (read) lock on [offset, offset + length); false when another
// descriptor holds it exclusively. Shared locks of several readers do not conflict.
bool try_lock_shared_once(int fd, uint64_t offset, uint64_t length);
void unlock(int fd, uint64_t offset, uint64_t length);
// True when another descriptor (in this or another process) holds a lock on the byte at
// `offset` of fd's file, shared or exclusive. Asks only; takes nothing.
bool held_elsewhere(int fd, uint64_t offset);
// True when another descriptor holds the byte exclusively (a writer; readers' shared locks
// do not count).
bool held_exclusively_elsewhere(int fd, uint64_t offset);
// True when another program holds a lock from the file's first byte over the dBASE lock bytes:
// a lock over the whole file, as office suites hold one while a document or a database
// connection has the table open. No dBASE-scheme writer locks data bytes.
bool whole_file_held_elsewhere(int fd);
// The error for a lock that another holds: `code` with its own description, or, when the
// whole file is held, one that names that and what to do.
EDBEngineError refused(ErrorCode code, int fd, std::vector<std::string> context);

// An exclusive lock on one byte, released when it goes out of scope.
class ByteLock {
  public:
    ByteLock() = default;
    ByteLock(ByteLock&& other) noexcept;
    ByteLock& operator=(ByteLock&& other) noexcept;
    ~ByteLock() { release(); }

    // False when another descriptor holds the byte.
    bool acquire(int fd, uint64_t offset, Patience patience);
    // A shared lock, one attempt; false when another descriptor holds the byte exclusively.
    bool acquire_shared(int fd, uint64_t offset);
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    uint64_t offset_ = 0;
};

}  // namespace engine::locks

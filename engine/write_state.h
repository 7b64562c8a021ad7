#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace engine {

namespace detail {
class TableCore;
}

// Whether other programs wrote a table's files between two moments. Whole-table reads take no
// lock, so that writers never wait for them; a writer at work meanwhile leaves states that look
// like damage (records past the count, records not yet in the index). What such a read finds
// is trusted only when nobody wrote while it ran.
struct WriteState {
    // Another handle holds the table's append lock or the index lock.
    bool writer_at_work = false;
    // Another program holds a lock over the whole table file, as office suites do while a
    // document or a database connection has the table open. That is no append in progress
    // (it keeps every dBASE writer out); what that program writes shows in the files' times.
    bool open_elsewhere = false;
    // Size and time of last change (nanoseconds) of the table file and the index file.
    std::array<int64_t, 4> files{};
    // The table's header bytes and the index's stamp bytes (counts, roots, change counters):
    // a change made within one tick of the clock leaves the times as they were.
    std::string headers;

    // True when nothing was written from `before` to this state, and nobody was at it.
    bool quiet_since(const WriteState& before) const {
        return !before.writer_at_work && !writer_at_work && files == before.files &&
               headers == before.headers;
    }
};

WriteState write_state_of(detail::TableCore& table);

}  // namespace engine

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/tag_handle.h"

namespace engine {

namespace detail {
class TableCore;
}

// An ordered walk over one tag of an open table. Entries that point at deleted records, past
// the record count, or at a record whose key field no longer holds the key are skipped. Each move
// returns false when there is no such entry; the cursor then stays where it was. next() and prior()
// cost O(1) amortised: the cursor keeps its root-to-leaf path, because leaves have no sibling
// links.
//
// Before every move the cursor checks that the index is as it was read (a write through the
// same table, refresh(), or another program's write since), and when it changed, finds its
// place again by its entry instead of walking stale pages. It must not outlive its table
// (moving the table is fine).
class IndexCursor {
  public:
    IndexCursor(detail::TableCore& table, TagHandle tag);
    IndexCursor(const IndexCursor& other);
    IndexCursor& operator=(const IndexCursor& other);
    IndexCursor(IndexCursor&&) noexcept;
    IndexCursor& operator=(IndexCursor&&) noexcept;
    ~IndexCursor();

    bool first();
    bool last();
    bool next();
    bool prior();
    // Positions on the entry equal to `target`, or else on the nearest entry that follows it,
    // or on the last entry when none follows. False only when the tag has no entry at all.
    bool seek(const Entry& target);

    // True once positioned on an entry.
    bool positioned() const { return current_.has_value(); }
    // The entry the cursor stands on (positioned() must be true).
    const Entry& entry() const { return *current_; }
    const TagHandle& tag() const { return tag_; }

  private:
    struct State;
    enum class Direction { Forward, Backward };

    bool skip_dead(State& state, Direction direction);
    template <class Move>
    bool guarded(Move move);
    bool first_unguarded();
    bool last_unguarded();
    bool seek_unguarded(const Entry& target);
    bool move(Direction direction);
    // Puts the walker back on the current entry (after a move that found nothing).
    void stand_on_current();

    detail::TableCore* table_;
    TagHandle tag_;
    std::unique_ptr<State> state_;
    std::optional<Entry> current_;
};

}  // namespace engine

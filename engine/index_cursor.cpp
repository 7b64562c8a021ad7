#include "engine/index_cursor.h"

#include "engine/engine_error.h"
#include "engine/key_compare.h"
#include "engine/mdx_tag.h"
#include "engine/table_core.h"

namespace engine {

struct IndexCursor::State {
    mdx::TreeWalker walker;
    uint64_t generation = 0;
};

IndexCursor::IndexCursor(detail::TableCore& table, TagHandle tag)
    : table_(&table), tag_(std::move(tag)) {}

IndexCursor::IndexCursor(const IndexCursor& other)
    : table_(other.table_),
      tag_(other.tag_),
      state_(other.state_ ? std::make_unique<State>(*other.state_) : nullptr),
      current_(other.current_) {}

IndexCursor& IndexCursor::operator=(const IndexCursor& other) {
    if (this != &other) *this = IndexCursor(other);
    return *this;
}

IndexCursor::IndexCursor(IndexCursor&&) noexcept = default;
IndexCursor& IndexCursor::operator=(IndexCursor&&) noexcept = default;
IndexCursor::~IndexCursor() = default;

bool IndexCursor::skip_dead(State& state, Direction direction) {
    while (!table_->entry_valid(tag_, state.walker.recno(), state.walker.key())) {
        const bool moved =
            direction == Direction::Forward ? state.walker.next() : state.walker.prior();
        if (!moved) return false;
    }
    return true;
}

namespace {
bool has_tag(detail::TableCore& table, const TagHandle& tag) {
    return table.has_index() && tag.slot < table.index().tags().size();
}
}  // namespace

// Every move is one read: under the table's read guard, and tried again when it met damage
// that was not judged under the lock (another program's change half made).
template <class Move>
bool IndexCursor::guarded(Move move) {
    const detail::TableCore::ScopedRead scope(*table_);
    constexpr int kAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        try {
            return move();
        } catch (const EDBEngineError& error) {
            if (table_->reads_judged() || error.code() != ErrorCode::IndexCorrupt ||
                attempt == kAttempts)
                throw;
        }
        table_->renew_read_guard();
        state_.reset();  // found again by the entry
    }
}

bool IndexCursor::first() {
    return guarded([&] { return first_unguarded(); });
}
bool IndexCursor::last() {
    return guarded([&] { return last_unguarded(); });
}
bool IndexCursor::seek(const Entry& target) {
    return guarded([&] { return seek_unguarded(target); });
}
bool IndexCursor::next() {
    return guarded([&] { return move(Direction::Forward); });
}
bool IndexCursor::prior() {
    return guarded([&] { return move(Direction::Backward); });
}

bool IndexCursor::first_unguarded() {
    if (!has_tag(*table_, tag_)) return false;
    table_->revalidate(tag_);
    State s{mdx::TreeWalker(table_->index(), tag_.slot), table_->generation()};
    if (!s.walker.first() || !skip_dead(s, Direction::Forward)) return false;
    current_ = s.walker.entry();
    state_ = std::make_unique<State>(std::move(s));
    return true;
}

bool IndexCursor::last_unguarded() {
    if (!has_tag(*table_, tag_)) return false;
    table_->revalidate(tag_);
    State s{mdx::TreeWalker(table_->index(), tag_.slot), table_->generation()};
    if (!s.walker.last() || !skip_dead(s, Direction::Backward)) return false;
    current_ = s.walker.entry();
    state_ = std::make_unique<State>(std::move(s));
    return true;
}

bool IndexCursor::seek_unguarded(const Entry& target) {
    if (!has_tag(*table_, tag_)) return false;
    table_->revalidate(tag_);
    State s{mdx::TreeWalker(table_->index(), tag_.slot), table_->generation()};
    if (s.walker.seek(target.key_bytes, target.recno) && skip_dead(s, Direction::Forward)) {
        current_ = s.walker.entry();
        state_ = std::make_unique<State>(std::move(s));
        return true;
    }
    return last_unguarded();
}

bool IndexCursor::move(Direction direction) {
    if (!current_ || !has_tag(*table_, tag_)) return false;
    // Others may have changed the index since the last move: then the path is stale.
    table_->revalidate(tag_);
    const bool forward = direction == Direction::Forward;
    if (!state_ || state_->generation != table_->generation()) {
        // The index changed (or a move failed part-way): find our entry again, or where it
        // was, instead of trusting the path.
        state_ = std::make_unique<State>(
            State{mdx::TreeWalker(table_->index(), tag_.slot), table_->generation()});
        mdx::TreeWalker& walker = state_->walker;
        const bool found = walker.seek(current_->key_bytes, current_->recno);
        bool moved = false;
        if (forward) {
            // When our entry is gone the walker already stands on the one after it.
            const bool same = found && walker.recno() == current_->recno &&
                              compare_keys(walker.key(), current_->key_bytes) == 0;
            moved = found && (!same || walker.next());
        } else {
            moved = found ? walker.prior() : walker.last();
        }
        if (moved && skip_dead(*state_, direction)) {
            current_ = walker.entry();
            return true;
        }
        stand_on_current();
        return false;
    }
    // The walk goes on in place: copying it for each step would cost as much as the walk.
    mdx::TreeWalker& walker = state_->walker;
    if ((forward ? walker.next() : walker.prior()) && skip_dead(*state_, direction)) {
        current_ = walker.entry();
        return true;
    }
    // Nothing more that way: the walker goes back to our entry for the next move.
    stand_on_current();
    return false;
}

void IndexCursor::stand_on_current() {
    // Where the entry is gone and nothing follows it, the last entry is the nearest.
    State s{mdx::TreeWalker(table_->index(), tag_.slot), table_->generation()};
    if (s.walker.seek(current_->key_bytes, current_->recno) || s.walker.last())
        *state_ = std::move(s);
    else
        state_.reset();
}

}  // namespace engine

#pragma once

#include <deque>
#include <optional>

#include "engine/index_cursor.h"
#include "engine/record.h"
#include "engine/table.h"

namespace station {

// The consecutive records in tag order around the current one that bound controls show: at
// most `capacity` rows, read from the file on demand. Knows nothing of states or notices.
class RecordWindow {
  public:
    struct Row {
        engine::Entry entry;  // recno 0 for a new record not yet written
        engine::Record record;
        bool is_new() const { return entry.recno == 0; }
    };

    RecordWindow(engine::Table& table, engine::TagHandle tag);

    int capacity() const { return capacity_; }
    void set_capacity(int rows);

    int size() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    int active() const { return active_; }
    const Row& row(int i) const { return rows_.at(i); }
    Row& current() { return rows_.at(active_); }
    const Row& current() const { return rows_.at(active_); }

    void clear();
    // Fills from the first record on (current on the top row); false when the table is empty.
    bool fill_first();
    // Fills up to the last record (current on the bottom row); false when the table is empty.
    bool fill_last();
    // Fills around the anchor's place in tag order (the anchor itself, or else the entry that
    // follows it, or else the last one), putting it on row `target_row` as far as the records
    // before and after allow. False when the table is empty.
    bool fill_around(const engine::Entry& anchor, int target_row);

    // One step in tag order. False at the end (nothing changes). `shift` tells how many rows
    // the window itself moved (0 or ±1); the size may grow when the window was not full.
    bool step_forward(int& shift);
    bool step_backward(int& shift);

    // Puts a new record on the current row, pushing the rows below it down one; the bottom row
    // falls out when the window is full. The new row is current.
    void insert_new(engine::Record record);

  private:
    Row read_row(const engine::IndexCursor& at);
    bool fill_from(engine::IndexCursor at, int target);
    void forget_edges();
    engine::IndexCursor& head();
    engine::IndexCursor& tail();

    engine::Table& table_;
    engine::TagHandle tag_;
    int capacity_ = 1;
    std::deque<Row> rows_;
    int active_ = 0;
    // Cursors on the first and last rows, so that stepping past the edges costs one step.
    std::optional<engine::IndexCursor> head_;
    std::optional<engine::IndexCursor> tail_;
};

}  // namespace station

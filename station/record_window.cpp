/*
 * Keeps the rows around the current record in the order of one index tag: up to capacity rows,
 * each an index entry with its record, plus the active row among them. The fill functions rebuild
 * the whole window; the step functions move the active row by one and slide the window at its
 * edges, reporting the slide as shift. Edge cursors kept on the first and last rows let a slide
 * read on without a new seek.
 */
#include "station/record_window.h"

#include <algorithm>

namespace station {

RecordWindow::RecordWindow(engine::Table& table, engine::TagHandle tag)
    : table_(table), tag_(std::move(tag)) {}

void RecordWindow::set_capacity(int rows) {
    capacity_ = std::max(rows, 1);
}

void RecordWindow::clear() {
    rows_.clear();
    active_ = 0;
    forget_edges();
}

void RecordWindow::forget_edges() {
    head_.reset();
    tail_.reset();
}

RecordWindow::Row RecordWindow::read_row(const engine::IndexCursor& at) {
    return Row{at.entry(), table_.read(at.entry().recno)};
}

// Reads the window around the cursor's entry, which goes on row `target` where the records
// before and after allow.
bool RecordWindow::fill_from(engine::IndexCursor at, int target) {
    clear();
    rows_.push_back(read_row(at));
    engine::IndexCursor before = at;
    engine::IndexCursor after = at;
    // After clamping the target, the cursor walks back up to target rows, fills forward to
    // capacity, and walks back again only if the table ended first. For example, with capacity 5,
    // target 2 and one record before the anchor, active becomes 1 and three rows follow the
    // anchor.
    target = std::clamp(target, 0, capacity_ - 1);
    int above = 0;
    while (above < target && before.prior()) {
        rows_.push_front(read_row(before));
        ++above;
    }
    while (size() < capacity_ && after.next()) rows_.push_back(read_row(after));
    while (size() < capacity_ && before.prior()) {
        rows_.push_front(read_row(before));
        ++above;
    }
    active_ = above;
    // The cursors that did the walking become the edge cursors, so a later step continues from
    // them.
    head_ = std::move(before);
    tail_ = std::move(after);
    return true;
}

bool RecordWindow::fill_first() {
    engine::Table::ReadScope scope(table_);
    auto c = table_.cursor(tag_);
    if (!c.first()) {
        clear();
        return false;
    }
    return fill_from(std::move(c), 0);
}

bool RecordWindow::fill_last() {
    engine::Table::ReadScope scope(table_);
    auto c = table_.cursor(tag_);
    if (!c.last()) {
        clear();
        return false;
    }
    return fill_from(std::move(c), capacity_ - 1);
}

bool RecordWindow::fill_around(const engine::Entry& anchor, int target_row) {
    engine::Table::ReadScope scope(table_);
    auto c = table_.cursor(tag_);
    if (!c.seek(anchor)) {
        clear();
        return false;
    }
    return fill_from(std::move(c), target_row);
}

engine::IndexCursor& RecordWindow::head() {
    if (!head_) {
        head_.emplace(table_.cursor(tag_));
        // The edge cursor is re-sought on the front row's entry; it is only needed when rows are
        // present, which the step functions check first.
        head_->seek(rows_.front().entry);
    }
    return *head_;
}

engine::IndexCursor& RecordWindow::tail() {
    if (!tail_) {
        tail_.emplace(table_.cursor(tag_));
        tail_->seek(rows_.back().entry);
    }
    return *tail_;
}

bool RecordWindow::step_forward(int& shift) {
    engine::Table::ReadScope scope(table_);
    shift = 0;
    if (rows_.empty()) return false;
    if (active_ < size() - 1) {
        ++active_;
        return true;
    }
    auto& t = tail();
    if (!t.next()) return false;
    rows_.push_back(read_row(t));
    // With capacity 3, rows A B C and C active, stepping to D leaves B C D with shift 1. A window
    // still below capacity grows instead, and shift stays 0.
    if (size() > capacity_) {
        rows_.pop_front();
        if (head_) head_->next();  // an unset edge cursor finds the new front by itself
        shift = 1;
    }
    active_ = size() - 1;
    return true;
}

bool RecordWindow::step_backward(int& shift) {
    engine::Table::ReadScope scope(table_);
    shift = 0;
    if (rows_.empty()) return false;
    if (active_ > 0) {
        --active_;
        return true;
    }
    auto& h = head();
    if (!h.prior()) return false;
    rows_.push_front(read_row(h));
    if (size() > capacity_) {
        rows_.pop_back();
        if (tail_) tail_->prior();
        shift = -1;
    }
    active_ = 0;
    return true;
}

void RecordWindow::insert_new(engine::Record record) {
    // The new record, with an empty entry, goes in at the active row and pushes the current row
    // down. The row that overflows capacity at the end is dropped, and the edge cursors are reset
    // because they no longer match the rows.
    active_ = std::clamp(active_, 0, size());
    rows_.insert(rows_.begin() + active_, Row{engine::Entry{}, std::move(record)});
    if (size() > capacity_) rows_.pop_back();
    forget_edges();
}

}  // namespace station

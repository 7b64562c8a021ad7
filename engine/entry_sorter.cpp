/*
 * Collects fixed-width items in one string: the key, cut or blank-padded to key_length_, then a
 * four-byte big-endian record number. One memcmp over a whole item therefore orders by key and
 * then by record number. When max_held_ items are held, add() calls spill(), which sorts them and
 * appends them to the temporary file as one run. for_each() sorts what is still held. With no runs
 * it walks the held order directly; otherwise it merges every run, each read through a RunReader,
 * with the held items through a min-heap.
 */
#include "engine/entry_sorter.h"

#include <algorithm>
#include <cstring>
#include <queue>

#include "engine/engine_error.h"
#include "engine/interrupt.h"

namespace engine {

namespace {

// Each run is read back through a buffer of this size while the runs are merged.
constexpr size_t kRunBuffer = size_t{256} << 10;

// Most significant byte first, so byte order equals numeric order: 258 becomes 0, 0, 1, 2, which
// memcmp ranks below 259's 0, 0, 1, 3.
void put_recno(char* out, uint32_t recno) {
    out[0] = static_cast<char>(recno >> 24);
    out[1] = static_cast<char>(recno >> 16);
    out[2] = static_cast<char>(recno >> 8);
    out[3] = static_cast<char>(recno);
}

uint32_t get_recno(const char* in) {
    // Read through uint8_t so bytes of 128 or more are not sign-extended before the shifts.
    const auto* b = reinterpret_cast<const uint8_t*>(in);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// One run of the spill file, read a buffer at a time.
class RunReader {
  public:
    RunReader(const File& file, uint64_t offset, uint64_t items, size_t item_length)
        : file_(file), next_offset_(offset), left_(items), item_(item_length) {
        // A whole number of items and at least one: with 14-byte items, 262144 / 14 = 18724 items,
        // or 262136 bytes.
        buffer_.resize(std::max<size_t>(1, kRunBuffer / item_) * item_);
        refill();
    }
    // True once refill() finds no items left, and it stays true after the run's last item.
    bool done() const { return at_ >= filled_; }
    const char* item() const { return buffer_.data() + at_; }
    void advance() {
        at_ += item_;
        // A refill here overwrites the buffer, so a pointer taken from item() before advance() no
        // longer holds the old item.
        if (at_ >= filled_) refill();
    }

  private:
    void refill() {
        at_ = 0;
        filled_ = 0;
        if (left_ == 0) return;
        // Never more than the items left in this run, so a reader does not read into the run
        // stored after it in the same file.
        const size_t items = static_cast<size_t>(std::min<uint64_t>(left_, buffer_.size() / item_));
        const size_t bytes = items * item_;
        // A short read means the file ended before the run did, so it is an error and not the end
        // of the run.
        if (file_.read_at(next_offset_, buffer_.data(), bytes) != bytes)
            throw EDBEngineError(ErrorCode::ReadError, "A temporary file was cut short.",
                                 {file_context(file_.path())});
        next_offset_ += bytes;
        left_ -= items;
        filled_ = bytes;
    }

    const File& file_;
    uint64_t next_offset_;
    uint64_t left_;
    size_t item_;
    std::string buffer_;
    size_t at_ = 0;
    size_t filled_ = 0;
};

}  // namespace

EntrySorter::EntrySorter(std::filesystem::path beside, size_t key_length, size_t memory_bytes)
    : beside_(std::move(beside)),
      key_length_(key_length),
      item_length_(key_length + 4),
      max_held_(std::max<size_t>(2, memory_bytes / (item_length_ + sizeof(uint32_t)))) {}

EntrySorter::EntrySorter(EntrySorter&&) noexcept = default;
EntrySorter& EntrySorter::operator=(EntrySorter&&) noexcept = default;
EntrySorter::~EntrySorter() = default;

void EntrySorter::add(std::string_view key, uint32_t recno) {
    // The check runs before the new item is appended, so at most max_held_ items are ever held.
    if (held_.size() / item_length_ >= max_held_) spill();
    const size_t at = held_.size();
    held_.resize(at + item_length_);
    // A key longer than key_length_ is cut; a shorter one is blank-padded on the next line.
    std::memcpy(held_.data() + at, key.data(), std::min(key.size(), key_length_));
    if (key.size() < key_length_)
        std::memset(held_.data() + at + key.size(), ' ', key_length_ - key.size());
    put_recno(held_.data() + at + key_length_, recno);
    held_sorted_ = false;
    ++count_;
}

void EntrySorter::sort_held() {
    if (held_sorted_) return;
    const size_t n = held_.size() / item_length_;
    order_.resize(n);
    // Positions are sorted, not the items, so only four-byte indexes move.
    for (size_t i = 0; i < n; ++i) order_[i] = static_cast<uint32_t>(i);
    const char* items = held_.data();
    const size_t width = item_length_;
    auto less = [items, width](uint32_t a, uint32_t b) {
        return std::memcmp(items + size_t{a} * width, items + size_t{b} * width, width) < 0;
    };
    // Records are often added in key order already (a table kept in callsign order).
    if (!std::is_sorted(order_.begin(), order_.end(), less))
        std::sort(order_.begin(), order_.end(), less);
    held_sorted_ = true;
}

void EntrySorter::spill() {
    // Gives an interrupt a chance once per run written.
    poll_interrupt();
    sort_held();
    if (!spill_) spill_ = std::make_unique<TemporaryFile>(beside_);
    // Runs lie back to back in one file; each new run starts where the last one ended.
    const uint64_t start = spill_end_;
    std::string out;
    // One item of room beyond kRunBuffer, because a flush happens only after out has reached it.
    out.reserve(kRunBuffer + item_length_);
    auto flush = [&] {
        spill_->file().write_at(spill_end_, out);
        spill_end_ += out.size();
        out.clear();
    };
    for (uint32_t i : order_) {
        out.append(held_.data() + size_t{i} * item_length_, item_length_);
        if (out.size() >= kRunBuffer) flush();
    }
    flush();
    runs_.push_back({start, order_.size()});
    held_.clear();
    order_.clear();
    // Frees the position array while the next batch fills held_; held_sorted_ is reset because the
    // new batch is unsorted.
    order_.shrink_to_fit();
    held_sorted_ = false;
}

void EntrySorter::for_each(const Visit& visit) {
    sort_held();
    const size_t width = item_length_;
    auto emit = [&](const char* item) {
        visit(std::string_view(item, key_length_), get_recno(item + key_length_));
    };
    // With nothing spilled, the held items are visited in place and no file is read.
    if (runs_.empty()) {
        for (uint32_t i : order_) emit(held_.data() + size_t{i} * width);
        return;
    }
    // Merge: the spilled runs and the entries still held, smallest item first.
    std::vector<RunReader> readers;
    readers.reserve(runs_.size());
    for (const Run& run : runs_) readers.emplace_back(spill_->file(), run.offset, run.items, width);
    // Sources 0 to runs_.size() - 1 are the readers; the extra index held_source stands for the
    // items still in memory.
    const size_t held_source = readers.size();
    size_t held_next = 0;
    // The source's current item, or null once the source is exhausted.
    auto current = [&](size_t source) -> const char* {
        if (source == held_source)
            return held_next < order_.size() ? held_.data() + size_t{order_[held_next]} * width
                                             : nullptr;
        return readers[source].done() ? nullptr : readers[source].item();
    };
    auto greater = [&](size_t a, size_t b) {
        return std::memcmp(current(a), current(b), width) > 0;
    };
    // The greater comparator makes the queue yield the smallest current item first. Only the
    // popped source's item changes before that source is pushed again, so the order of the sources
    // still in the heap stays valid.
    std::priority_queue<size_t, std::vector<size_t>, decltype(greater)> heap(greater);
    for (size_t s = 0; s <= held_source; ++s)
        if (current(s)) heap.push(s);
    uint64_t visited = 0;
    while (!heap.empty()) {
        const size_t s = heap.top();
        heap.pop();
        // Emitted before advancing, because advance() may refill the reader's buffer over this
        // item.
        emit(current(s));
        if (s == held_source)
            ++held_next;
        else
            readers[s].advance();
        if (current(s)) heap.push(s);
        // Polls for an interrupt once every 1048576 items.
        if (++visited % (1u << 20) == 0) poll_interrupt();
    }
}

}  // namespace engine

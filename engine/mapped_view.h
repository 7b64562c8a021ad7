#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

// A read-only mapping of the start of a file, for scans that pass over a whole file without
// copying it into memory of their own.
//
// Another program may shrink the file while it is mapped, and reading a mapped page past the
// new end would kill the process (SIGBUS). The engine catches that signal for its views: the
// page is replaced by zeros, the read goes on, and the view tells it was cut. A reader checks
// cut() before it trusts what it read, and then reads the file again or reports the change.
// A SIGBUS outside every view keeps its usual effect.
class MappedView {
  public:
    // Maps the first `in_use` bytes of the open file `fd` (what its header says is in use), or
    // the whole file when it is shorter; nothing when the system refuses (the caller then reads
    // with pread) or there is nothing to map. Pages are read when first touched, never all at
    // once: a file padded with a huge hole costs nothing past what is in use.
    static std::optional<MappedView> map(int fd, uint64_t in_use);

    MappedView(MappedView&& other) noexcept;
    MappedView& operator=(MappedView&& other) noexcept;
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    ~MappedView();

    const char* data() const { return data_; }
    uint64_t size() const { return size_; }
    // True once a read met a part of the file that is no longer there: bytes read since the
    // view was made may be zeros instead of the file's.
    bool cut() const {
        // The handler runs in this thread, at the read that faulted: the reads before must
        // stay before this look at its flag.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return cut_ && cut_->load(std::memory_order_relaxed);
    }

  private:
    MappedView(const char* data, uint64_t size, int slot, const std::atomic<bool>* cut)
        : data_(data), size_(size), slot_(slot), cut_(cut) {}
    void release();

    const char* data_ = nullptr;
    uint64_t size_ = 0;
    int slot_ = -1;                           // in the table the signal handler looks views up in
    const std::atomic<bool>* cut_ = nullptr;  // set by the handler
};

}  // namespace engine

#include "engine/mapped_view.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <utility>

namespace engine {

namespace {

// The views the SIGBUS handler knows. Few scans run at once; a scan that finds no free slot
// reads with pread instead. Plain atomics: the handler may run between any two instructions.
struct Slot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
std::array<Slot, 16> slots;
std::atomic<bool> slot_taken[16];
uintptr_t page_size = 4096;
struct sigaction previous_action {};

extern "C" void on_sigbus(int signal, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        const uintptr_t begin = slot.begin.load();
        if (begin == 0 || address < begin || address >= slot.end.load()) continue;
        // The page is gone from the file: zeros take its place in the view, and the read that
        // faulted goes on.
        void* page = reinterpret_cast<void*>(address & ~(page_size - 1));
        if (::mmap(page, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            slot.cut.store(true);
            errno = saved_errno;
            return;
        }
    }
    // Not a view's page: whatever was to happen without us happens (the fault repeats).
    if (previous_action.sa_flags & SA_SIGINFO && previous_action.sa_sigaction) {
        previous_action.sa_sigaction(signal, info, context);
    } else if (previous_action.sa_handler != SIG_IGN && previous_action.sa_handler != SIG_DFL &&
               previous_action.sa_handler) {
        previous_action.sa_handler(signal);
    } else {
        ::sigaction(SIGBUS, &previous_action, nullptr);
    }
    errno = saved_errno;
}

bool install_handler() {
    static const bool installed = [] {
        page_size = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = on_sigbus;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &previous_action) == 0;
    }();
    return installed;
}

int take_slot() {
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        bool expected = false;
        if (slot_taken[i].compare_exchange_strong(expected, true)) return i;
    }
    return -1;
}

}  // namespace

std::optional<MappedView> MappedView::map(int fd, uint64_t in_use) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0) return std::nullopt;
    const uint64_t size = std::min<uint64_t>(in_use, static_cast<uint64_t>(st.st_size));
    if (size == 0 || size > SIZE_MAX || !install_handler()) return std::nullopt;
    const int slot = take_slot();
    if (slot < 0) return std::nullopt;
    // No MAP_POPULATE: filling the page tables at once reads the whole range before the scan
    // can look at the quit request. Pages come in as they are touched (the kernel maps their
    // neighbours with them).
    void* data = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        slot_taken[slot].store(false);
        return std::nullopt;
    }
    Slot& s = slots[static_cast<size_t>(slot)];
    s.cut.store(false);
    s.end.store(reinterpret_cast<uintptr_t>(data) + size);
    s.begin.store(reinterpret_cast<uintptr_t>(data));
    return MappedView(static_cast<const char*>(data), size, slot, &s.cut);
}

MappedView::MappedView(MappedView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      slot_(std::exchange(other.slot_, -1)),
      cut_(std::exchange(other.cut_, nullptr)) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        slot_ = std::exchange(other.slot_, -1);
        cut_ = std::exchange(other.cut_, nullptr);
    }
    return *this;
}

MappedView::~MappedView() {
    release();
}

void MappedView::release() {
    if (slot_ < 0) return;
    Slot& s = slots[static_cast<size_t>(slot_)];
    s.begin.store(0);
    s.end.store(0);
    ::munmap(const_cast<char*>(data_), static_cast<size_t>(size_));
    slot_taken[slot_].store(false);
    slot_ = -1;
    cut_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

}  // namespace engine

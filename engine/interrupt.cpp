/*
 * Holds the interrupt check in an atomic pointer; poll_interrupt loads it and throws Interrupted
 * when it is set and returns true.
 */
#include "engine/interrupt.h"

#include <atomic>

#include "engine/engine_error.h"

namespace engine {

namespace {
std::atomic<InterruptCheck> current{nullptr};
}  // namespace

void set_interrupt_check(InterruptCheck check) {
    current.store(check, std::memory_order_relaxed);
}

void poll_interrupt() {
    const InterruptCheck check = current.load(std::memory_order_relaxed);
    if (check && check()) throw EDBEngineError(ErrorCode::Interrupted);
}

}  // namespace engine

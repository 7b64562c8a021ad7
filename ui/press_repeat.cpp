/*
 * Repeats an action on a timer: Start makes the timer on first use and arms it with the first
 * delay; each expiry switches to the steady interval, runs the action, and stops the timer if the
 * action throws.
 */
#include "ui/press_repeat.h"

#include <utility>

#include "ui/timer.h"

namespace ui {

PressRepeat::PressRepeat(TComponent& owner, std::function<void()> action)
    : owner_(owner), action_(std::move(action)) {}

void PressRepeat::Start(int first_ms, int every_ms) {
    if (!timer_) {
        timer_ = new TTimer(&owner_);
        timer_->OnTimer = [this](TObject*) { Expired(); };
    }
    every_ms_ = every_ms;
    timer_->SetInterval(first_ms);
    timer_->SetEnabled(true);
}

void PressRepeat::Stop() {
    if (timer_) timer_->SetEnabled(false);
}

bool PressRepeat::Running() const {
    return timer_ && timer_->Enabled();
}

void PressRepeat::Expired() {
    timer_->SetInterval(every_ms_);
    try {
        action_();
    } catch (...) {
        Stop();
        throw;
    }
}

}  // namespace ui

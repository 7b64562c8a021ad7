/*
 * Keeps one pending deadline per timer for the application's event wait; the timer is registered
 * with the application for its lifetime, and each change of interval or enabled state recomputes
 * the deadline from now.
 */
#include "ui/timer.h"

#include "ui/application.h"

namespace ui {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    if (auto* app = Application()) app->TimerCreated(this);
    Restart();
}

TTimer::~TTimer() {
    if (auto* app = Application()) app->TimerDestroyed(this);
}

void TTimer::SetInterval(int milliseconds) {
    interval_ms_ = milliseconds;
    Restart();
}

void TTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Restart();
}

void TTimer::Restart() {
    deadline_.reset();
    auto* app = Application();
    if (!app || !enabled_ || interval_ms_ <= 0) return;
    deadline_ = app->Backend().now() + std::chrono::milliseconds(interval_ms_);
}

std::optional<platform::TimePoint> TTimer::Deadline() const {
    if (!OnTimer) return std::nullopt;
    return deadline_;
}

void TTimer::Expire() {
    // Restarting before the handler lets a handler that changes Interval or disables the timer
    // have the final say.
    Restart();
    if (OnTimer) OnTimer(this);
}

}  // namespace ui

#pragma once

#include "platform/backend.h"
#include "ui/component.h"
#include "ui/event_types.h"

namespace ui {

// Calls OnTimer every Interval milliseconds while enabled. Expiries are deadlines of the
// application's event wait, so they arrive on the program's one thread between events, guarded
// like any handler. Changing Interval or enabling starts a new period from now.
class TTimer : public TComponent {
  public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    int Interval() const { return interval_ms_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    TNotifyEvent OnTimer;

    // When the timer expires next; nothing while disabled, without a handler or without an
    // application.
    std::optional<platform::TimePoint> Deadline() const;
    // Called by the application when the deadline has passed: starts the next period, then
    // raises OnTimer.
    void Expire();

  private:
    void Restart();

    int interval_ms_ = 1000;
    bool enabled_ = true;
    std::optional<platform::TimePoint> deadline_;
};

}  // namespace ui

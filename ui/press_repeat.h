#pragma once

#include <functional>

namespace ui {

class TComponent;
class TTimer;

// The repeat of a held mouse button: buttons and scroll-bar parts act again and again while
// held. Start() runs the action first after `first_ms`, then every `every_ms`, until Stop();
// the action itself checks whether the pointer is still where it should be. An error from the
// action stops the repeat before it goes on to its report, which is a modal box: a timer left
// running would fire again under it.
class PressRepeat {
  public:
    // The timer is made on the first Start(), as a component of `owner`.
    PressRepeat(TComponent& owner, std::function<void()> action);

    void Start(int first_ms, int every_ms);
    void Stop();
    bool Running() const;

  private:
    void Expired();

    TComponent& owner_;
    std::function<void()> action_;
    int every_ms_ = 0;
    TTimer* timer_ = nullptr;  // owned by `owner`
};

}  // namespace ui

#pragma once

#include <string>

#include "base/exception.h"

namespace ui {

// The silent error: it unwinds a handler like any other error, but the application's guard
// reports nothing for it.
class EAbort : public base::Exception {
  public:
    explicit EAbort(const std::string& message = "Operation aborted") : base::Exception(message) {}
    const char* class_name() const noexcept override { return "EAbort"; }
};

// Leaves the running handler silently.
[[noreturn]] void Abort();

// A request the component layer cannot carry out in the controls' present state, such as
// focusing a hidden control.
class EInvalidOperation : public base::Exception {
  public:
    using base::Exception::Exception;
    const char* class_name() const noexcept override { return "EInvalidOperation"; }
};

}  // namespace ui

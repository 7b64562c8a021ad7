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

}  // namespace ui

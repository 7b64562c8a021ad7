#pragma once

#include <stdexcept>
#include <string>

namespace base {

// Root of the program's own error classes. Error reports show the class name and the place the
// error was raised, so every error carries both.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message);

    // The class name users see in error reports ("EDBEngineError", "EAbort", ...).
    virtual const char* class_name() const noexcept = 0;

    // Code address of the throw site (inside the constructor's caller).
    const void* raised_at() const noexcept { return raised_at_; }

  private:
    const void* raised_at_;
};

// The class name to show for any exception: ours report their own, others their C++ type name
// without namespaces.
std::string exception_class_name(const std::exception& e);

}  // namespace base

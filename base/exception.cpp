#include "base/exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace base {

// Not inlined, so that the return address is the throw site of a derived class whose
// constructor is inlined there.
__attribute__((noinline)) Exception::Exception(const std::string& message)
    : std::runtime_error(message),
      raised_at_(__builtin_extract_return_addr(__builtin_return_address(0))) {}

std::string exception_class_name(const std::exception& e) {
    if (auto* own = dynamic_cast<const Exception*>(&e)) return own->class_name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(e).name();
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace base

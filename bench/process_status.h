#pragma once

#include <string>

namespace bench {

// A figure of this process's /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
long status_kib(const std::string& name);

}  // namespace bench

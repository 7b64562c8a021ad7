/*
 * Scans /proc/self/status for the line starting with the name and colon and parses its KiB figure.
 */
#include "bench/process_status.h"

#include <fstream>

namespace bench {

long status_kib(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

}  // namespace bench

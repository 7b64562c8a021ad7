#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// What one run of a program as a whole process took.
struct ProcessRun {
    double wall_ms = 0;  // from the spawn to its end
    double cpu_ms = 0;   // processor time it used (user and system)
    long peak_kib = 0;   // its largest resident set
    int exit_code = -1;  // -1 when it did not end normally
};

// Runs `argv` (argv[0] a path) with standard output into `output` (nothing kept when empty)
// and standard error thrown away, and waits for it.
ProcessRun run_process(const std::vector<std::string>& argv,
                       const std::filesystem::path& output = {});

// The median of the figures (the mean of the middle two for an even count); 0 when none.
double median(std::vector<double> figures);

}  // namespace bench

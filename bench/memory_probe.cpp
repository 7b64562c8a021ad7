// Resident memory of a process holding a large station table open, as the program holds it:
// the table opened on its index and the record window filled.
//
// usage: eterspis-memory-probe [COUNT]      (default 1000000 stations)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "bench/process_status.h"
#include "bench_tables.h"
#include "bound_cursor.h"

namespace {

void print(const char* when) {
    std::printf("%-34s VmRSS %7.1f MiB   VmHWM %7.1f MiB\n", when,
                bench::status_kib("VmRSS") / 1024.0, bench::status_kib("VmHWM") / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t count = argc > 1 ? std::stoull(argv[1]) : 1'000'000;
    // A missing table is made by a child process, so that making it does not count here.
    pid_t child = fork();
    if (child == 0) {
        bench::cached_sample_table(count);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "could not make the table\n";
        return 1;
    }
    const auto dbf = bench::cached_sample_table(count);

    print("before opening");
    bench::BoundCursor cursor(dbf);
    cursor.open();
    print("table open, window filled");
    cursor.table.Last();
    cursor.table.MoveBy(-bench::kWindowRows);
    print("after Last and a page back");
    // One callsign every generated table of some size holds, one none holds.
    for (const char* callsign : {"sp1a", "SP0ABSENT"}) {
        const bool found = cursor.table.Locate("ZNAK", callsign, station::loCaseInsensitive);
        print(found ? "after a search that found" : "after a search that found nothing");
    }
    std::printf("stations: %llu\n", static_cast<unsigned long long>(count));
    return 0;
}

// Time from process start to the first frame on screen, and the memory the running program
// holds, for the real program on the real window system.
//
//   first_frame (FOLDER | --count N) [RUNS]
//
// FOLDER holds stacje/sp.dbf; --count N takes the sample table of N stations kept in the build
// folder's bench-data/ (made on first use). Each run forks, takes the clock, and execs this program
// again as the program proper (the whole start-up: loading, SDL, fonts, the design, the table),
// which stops as soon as its first frame has been presented. Needs a display (Xvfb will do).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench/bench_tables.h"
#include "bench/process_status.h"
#include "platform/sdl_backend.h"

namespace {

long long monotonic_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The real backend, stopping the program after the first presented frame.
class FirstFrameBackend : public platform::SdlBackend {
  public:
    explicit FirstFrameBackend(long long started_ns) : started_ns_(started_ns) {}
    void present(platform::WindowId window, const gfx::PixelView& frame) override {
        SdlBackend::present(window, frame);
        double ms = (monotonic_ns() - started_ns_) / 1e6;
        // The processor time the start took, which a busy machine does not inflate.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        std::printf("%.1f %ld %ld %.1f\n", ms, bench::status_kib("VmRSS"),
                    bench::status_kib("VmHWM"), cpu_ms);
        std::fflush(stdout);
        std::_Exit(0);
    }

  private:
    long long started_ns_;
};

int run_child(long long started_ns) {
    FirstFrameBackend backend(started_ns);
    return app::RunProgram(backend, "eterspis");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") return run_child(std::atoll(argv[2]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame (FOLDER | --count N) [RUNS]\n");
        return 2;
    }
    std::string folder = argv[1];
    int next = 2;
    if (folder == "--count" && argc > 2) {
        folder = bench::cached_sample_table(std::stoull(argv[2])).parent_path().parent_path();
        next = 3;
    }
    int runs = argc > next ? std::atoi(argv[next]) : 10;
    std::vector<double> times, cpu_times;
    long rss = 0, hwm = 0;
    for (int i = 0; i < runs; ++i) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return 1;
        long long started = monotonic_ns();
        pid_t child = fork();
        if (child == 0) {
            if (chdir(folder.c_str()) != 0) _exit(3);
            dup2(pipe_fds[1], STDOUT_FILENO);
            std::string stamp = std::to_string(started);
            execl("/proc/self/exe", argv[0], "--child", stamp.c_str(), nullptr);
            _exit(4);
        }
        close(pipe_fds[1]);
        char buffer[128] = {};
        ssize_t got = read(pipe_fds[0], buffer, sizeof buffer - 1);
        close(pipe_fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        double ms = 0, cpu_ms = 0;
        if (got <= 0 || std::sscanf(buffer, "%lf %ld %ld %lf", &ms, &rss, &hwm, &cpu_ms) != 4) {
            std::fprintf(stderr, "run %d: no frame (exit status %d)\n", i, status);
            return 1;
        }
        times.push_back(ms);
        cpu_times.push_back(cpu_ms);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "first frame after start: median %.1f ms, fastest %.1f ms, slowest %.1f ms (%d runs)\n",
        times[times.size() / 2], times.front(), times.back(), runs);
    std::sort(cpu_times.begin(), cpu_times.end());
    std::printf("processor time to the first frame: median %.1f ms\n",
                cpu_times[cpu_times.size() / 2]);
    std::printf("resident at the first frame: %ld KiB (peak %ld KiB)\n", rss, hwm);
    return 0;
}

// Time from process start to the first frame on screen, and the memory the running program
// holds, for the real program on the real window system.
//
//   first_frame FOLDER [RUNS]
//
// FOLDER holds stacje/sp.dbf. Each run forks, takes the clock, and execs this program again as
// the program proper (the whole start-up: loading, SDL, fonts, the design, the table), which
// stops as soon as its first frame has been presented. Needs a display (Xvfb will do).

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/sdl_backend.h"

namespace {

long long monotonic_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long status_kib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
    return -1;
}

// The real backend, stopping the program after the first presented frame.
class FirstFrameBackend : public platform::SdlBackend {
  public:
    explicit FirstFrameBackend(long long started_ns) : started_ns_(started_ns) {}
    void present(platform::WindowId window, const gfx::PixelView& frame) override {
        SdlBackend::present(window, frame);
        double ms = (monotonic_ns() - started_ns_) / 1e6;
        std::printf("%.1f %ld %ld\n", ms, status_kib("VmRSS:"), status_kib("VmHWM:"));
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
        std::fprintf(stderr, "usage: first_frame FOLDER [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    std::vector<double> times;
    long rss = 0, hwm = 0;
    for (int i = 0; i < runs; ++i) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return 1;
        long long started = monotonic_ns();
        pid_t child = fork();
        if (child == 0) {
            if (chdir(argv[1]) != 0) _exit(3);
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
        double ms = 0;
        if (got <= 0 || std::sscanf(buffer, "%lf %ld %ld", &ms, &rss, &hwm) != 3) {
            std::fprintf(stderr, "run %d: no frame (exit status %d)\n", i, status);
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "first frame after start: median %.1f ms, fastest %.1f ms, slowest %.1f ms (%d runs)\n",
        times[times.size() / 2], times.front(), times.back(), runs);
    std::printf("resident at the first frame: %ld KiB (peak %ld KiB)\n", rss, hwm);
    return 0;
}

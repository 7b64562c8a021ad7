// Time from an input event to the first frame on screen that differs from the one before, for
// the window's everyday actions, on the real program and the real window system; and the most
// memory the program held meanwhile.
//
//   bench_window_actions (FOLDER | --count N) [ROUNDS]
//
// FOLDER holds stacje/sp.dbf; --count N takes the sample table of N stations kept in the build
// folder's bench-data/ (made on first use). The program runs in a child process, as it starts
// for a user; its backend hands the window scripted input once the first frame is shown: a
// click in the grid, Page Down, Down, Ctrl+End, Ctrl+Home (the grid has the focus), then a
// callsign typed into the search box and Enter, once for a station the table holds and once for
// one it does not, ROUNDS times (default 15). Each action is timed from the moment its first
// event is handed to the program to the moment the changed frame has been presented. Needs a
// display (Xvfb will do). With WINDOW_ACTIONS_PNG=FILE set, the first frame is saved there,
// and the last frame of an action that changed nothing beside it, to see what went wrong.

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench/bench_tables.h"
#include "bench/process_status.h"
#include "engine/table.h"
#include "gfx/png.h"
#include "platform/sdl_backend.h"

namespace {

using platform::Event;

// Processor time of the program's thread: the work an action took, which a busy machine does
// not inflate (the wall clock counts the waits for a processor too).
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Where the controls are, in the window's client area (from the window's design): the search
// box, and rows of the grid.
constexpr int kEditX = 7 + 144 + 44, kEditY = 224 + 8 + 13;
constexpr int kGridX = 7 + 200;
constexpr int kGridRowY[] = {265 + 20 + 18 * 1 + 9, 265 + 20 + 18 * 4 + 9};

// One step of the script: its events, handed over one after the other; a timed step has a name.
struct Step {
    std::string name;
    std::vector<Event> events;
};

class ProbeBackend : public platform::SdlBackend {
  public:
    ProbeBackend(int rounds, const std::vector<std::string>& held, std::string missing)
        : rounds_(rounds), held_(held), missing_(std::move(missing)) {}

    platform::WindowId create_window(const platform::WindowOptions& options) override {
        const auto id = SdlBackend::create_window(options);
        if (options.kind == platform::WindowKind::Main && main_ == platform::kNoWindow) {
            main_ = id;
            script();
        }
        return id;
    }

    void present(platform::WindowId window, const gfx::PixelView& frame) override {
        SdlBackend::present(window, frame);
        if (window != main_) return;
        std::vector<uint32_t> pixels;
        pixels.reserve(size_t(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) pixels.push_back(frame.at(x, y));
        const bool changed = pixels != last_;
        width_ = frame.width;
        height_ = frame.height;
        last_ = std::move(pixels);
        const auto now = platform::Clock::now();
        if (!shown_) {
            shown_ = true;
            if (const char* file = std::getenv("WINDOW_ACTIONS_PNG")) gfx::save_png(frame, file);
            release_at_ = now + std::chrono::milliseconds(500);  // the window settles first
        } else if (timing_ && changed) {
            times_[name_].push_back(std::chrono::duration<double, std::milli>(now - t0_).count());
            cpu_[name_].push_back(thread_cpu_ms() - cpu0_);
            timing_ = false;
            release_at_ = now + kSettle;
        }
    }

    std::optional<Event> wait_event(std::optional<platform::TimePoint> deadline) override {
        for (;;) {
            const auto now = platform::Clock::now();
            if (timing_ && now > give_up_) {
                if (const char* file = std::getenv("WINDOW_ACTIONS_PNG"))
                    gfx::save_png(gfx::PixelView{last_.data(), width_, height_, width_},
                                  std::string(file) + "." + name_ + ".png");
                ++no_change_[name_];
                timing_ = false;
                release_at_ = now;
            }
            // The rest of the step under way goes at once; the next step once the window has
            // shown what the last one changed, and has settled.
            if (pending_.empty() && shown_ && !timing_ && now >= release_at_) {
                if (steps_.empty()) finish();
                const Step& step = steps_.front();
                pending_.assign(step.events.begin(), step.events.end());
                name_ = step.name;
                steps_.pop_front();
                if (!name_.empty()) {
                    timing_ = true;
                    t0_ = now;
                    cpu0_ = thread_cpu_ms();
                    give_up_ = now + std::chrono::seconds(2);
                }
            }
            if (!pending_.empty()) {
                Event event = pending_.front();
                pending_.pop_front();
                if (pending_.empty() && name_.empty()) release_at_ = now + kSettle;
                return event;
            }
            auto until = now + std::chrono::milliseconds(1);
            if (deadline && *deadline < until) until = *deadline;
            if (auto event = SdlBackend::wait_event(until)) return event;
            if (deadline && platform::Clock::now() >= *deadline) return std::nullopt;
        }
    }

  private:
    static constexpr auto kSettle = std::chrono::milliseconds(60);

    Event key(platform::VirtualKey vk, bool down, bool ctrl = false) const {
        return platform::KeyEvent{main_, vk, {.ctrl = ctrl}, down, false};
    }
    void press(std::vector<Event>& out, platform::VirtualKey vk, bool ctrl = false) const {
        out.push_back(key(vk, true, ctrl));
        out.push_back(key(vk, false, ctrl));
    }
    void click(std::vector<Event>& out, int x, int y) const {
        out.push_back(platform::MouseMoveEvent{main_, x, y, {}, {}});
        out.push_back(platform::MouseButtonEvent{main_, x, y, platform::MouseButton::Left, true});
        out.push_back(platform::MouseButtonEvent{main_, x, y, platform::MouseButton::Left, false});
    }
    // Clicks into the search box and puts `text` there in place of what it held.
    Step typed(const std::string& text) const {
        Step step;
        click(step.events, kEditX, kEditY);
        press(step.events, platform::VK_END);
        for (int i = 0; i < 16; ++i) press(step.events, platform::VK_BACK);
        for (char c : text) step.events.push_back(platform::TextEvent{main_, std::string(1, c)});
        return step;
    }

    void script() {
        for (int round = 0; round < rounds_; ++round) {
            // The pointer is brought over the row first; the press and release are timed.
            Step over{"", {platform::MouseMoveEvent{main_, kGridX, kGridRowY[round % 2], {}, {}}}};
            steps_.push_back(over);
            Step grid{"a click in the grid", {}};
            click(grid.events, kGridX, kGridRowY[round % 2]);
            grid.events.erase(grid.events.begin());
            steps_.push_back(grid);
            for (auto [name, vk, ctrl] : {std::tuple{"Page Down", platform::VK_NEXT, false},
                                          std::tuple{"Down", platform::VK_DOWN, false},
                                          std::tuple{"Ctrl+End", platform::VK_END, true},
                                          std::tuple{"Ctrl+Home", platform::VK_HOME, true}}) {
                Step step{name, {}};
                press(step.events, vk, ctrl);
                steps_.push_back(step);
            }
            steps_.push_back(typed(held_[round % held_.size()]));
            Step found{"a search that finds", {}};
            press(found.events, platform::VK_RETURN);
            steps_.push_back(found);
            // Two texts in turn, so that the status line changes each time.
            steps_.push_back(typed(missing_ + (round % 2 ? "X" : "Y")));
            Step missing{"a search that finds nothing", {}};
            press(missing.events, platform::VK_RETURN);
            steps_.push_back(missing);
        }
    }

    [[noreturn]] void finish() {
        for (auto& [name, times] : times_) {
            std::sort(times.begin(), times.end());
            auto& cpu = cpu_[name];
            std::sort(cpu.begin(), cpu.end());
            std::printf("%s|%zu|%.2f|%.2f|%.2f|%.2f|%d\n", name.c_str(), times.size(),
                        times[times.size() / 2], times.front(), times.back(), cpu[cpu.size() / 2],
                        no_change_[name]);
        }
        for (auto& [name, count] : no_change_)
            if (!times_.count(name)) std::printf("%s|0|0|0|0|0|%d\n", name.c_str(), count);
        std::printf("memory|%ld|%ld\n", bench::status_kib("VmRSS"), bench::status_kib("VmHWM"));
        std::fflush(stdout);
        std::_Exit(0);
    }

    int rounds_;
    std::vector<std::string> held_;
    std::string missing_;
    platform::WindowId main_ = platform::kNoWindow;
    std::deque<Step> steps_;
    std::deque<Event> pending_;
    std::vector<uint32_t> last_;
    int width_ = 0, height_ = 0;
    bool shown_ = false;
    bool timing_ = false;
    std::string name_;
    platform::TimePoint release_at_{}, t0_{}, give_up_{};
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, int> no_change_;
    double cpu0_ = 0;
    std::map<std::string, std::vector<double>> cpu_;
};

// Two callsigns the table holds (the first in callsign order and one from the middle, typed
// in lower case: the search ignores case).
std::vector<std::string> held_callsigns(const std::filesystem::path& dbf) {
    engine::Table table = engine::Table::open(dbf);
    const engine::TagHandle tag = *table.find_tag("ZNAK");
    std::vector<std::string> out;
    auto cursor = table.cursor(tag);
    for (bool more = cursor.first(); more && out.size() < 1; more = cursor.next())
        out.push_back(table.read(cursor.entry().recno).get(0).value_or(""));
    auto middle = table.cursor(tag);
    std::string middle_key = "SP5";
    middle_key.resize(tag.key_length, ' ');
    if (middle.seek({middle_key, 0}))
        out.push_back(table.read(middle.entry().recno).get(0).value_or(""));
    for (auto& callsign : out)
        for (char& c : callsign) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--child") {
        std::vector<std::string> held(argv + 4, argv + argc);
        ProbeBackend backend(std::atoi(argv[2]), held, argv[3]);
        return app::RunProgram(backend, "eterspis");
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_window_actions (FOLDER | --count N) [ROUNDS]\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    int next = 2;
    if (std::string(argv[1]) == "--count" && argc > 2) {
        folder = bench::cached_sample_table(std::stoull(argv[2])).parent_path().parent_path();
        next = 3;
    }
    const int rounds = argc > next ? std::atoi(argv[next]) : 15;
    const std::vector<std::string> held = held_callsigns(folder / "stacje" / "sp.dbf");

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(3);
        dup2(pipe_fds[1], STDOUT_FILENO);
        std::vector<std::string> args = {argv[0], "--child", std::to_string(rounds), "sp0absent"};
        args.insert(args.end(), held.begin(), held.end());
        std::vector<char*> raw;
        for (auto& a : args) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv("/proc/self/exe", raw.data());
        _exit(4);
    }
    close(pipe_fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, got);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (output.empty()) {
        std::fprintf(stderr, "the program showed nothing (exit status %d)\n", status);
        return 1;
    }
    std::printf("%-28s %5s %9s %9s %9s %9s  %s\n", "action (ms to changed frame)", "runs", "median",
                "fastest", "slowest", "cpu med.", "no change");
    size_t at = 0;
    while (at < output.size()) {
        const size_t end = output.find('\n', at);
        std::string line = output.substr(at, end - at);
        at = end == std::string::npos ? output.size() : end + 1;
        std::vector<std::string> f;
        for (size_t p = 0;;) {
            const size_t bar = line.find('|', p);
            f.push_back(line.substr(p, bar - p));
            if (bar == std::string::npos) break;
            p = bar + 1;
        }
        if (f[0] == "memory" && f.size() == 3)
            std::printf("program resident memory at the end %.1f MiB, peak %.1f MiB\n",
                        std::stol(f[1]) / 1024.0, std::stol(f[2]) / 1024.0);
        else if (f.size() == 7)
            std::printf("%-28s %5s %9s %9s %9s %9s  %s\n", f[0].c_str(), f[1].c_str(), f[2].c_str(),
                        f[3].c_str(), f[4].c_str(), f[5].c_str(), f[6].c_str());
    }
    return 0;
}

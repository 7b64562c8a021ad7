// Time the real program takes for each action of a user, from the event to the frame that shows
// it, on the real window system: typing a callsign, searching it, moving in the grid. With
// assistive technology on (run it inside the session accessibility.sh makes) every action also
// tells the screen reader through the accessibility bridge, which is what is compared.
//
//   action_time FOLDER [ROUNDS]
//
// FOLDER holds stacje/sp.dbf. The script of actions is handed to the program as the backend's
// events, each timed from the moment it is handed out to the moment the program next waits.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/sdl_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

class ScriptedBackend : public platform::SdlBackend {
  public:
    explicit ScriptedBackend(int rounds) : rounds_(rounds) {}

    void present(platform::WindowId window, const gfx::PixelView& frame) override {
        SdlBackend::present(window, frame);
        if (main_ == platform::kNoWindow) main_ = window;
    }

    std::optional<platform::Event> wait_event(
        std::optional<platform::TimePoint> deadline) override {
        const Clock::time_point now = Clock::now();
        if (handed_out_)
            times_ms_.push_back(
                std::chrono::duration<double, std::milli>(now - *handed_out_).count());
        handed_out_.reset();
        if (main_ == platform::kNoWindow) return SdlBackend::wait_event(deadline);
        if (script_.empty()) {
            if (rounds_-- == 0) return platform::QuitRequestEvent{};
            Fill();
        }
        // What the window system has meanwhile (and the screen reader's calls) first.
        if (auto pending = SdlBackend::wait_event(Clock::now())) return pending;
        platform::Event event = script_.front();
        script_.pop_front();
        // A key's release does nothing here: only presses and typed characters are timed.
        const auto* key = std::get_if<platform::KeyEvent>(&event);
        if (!key || key->down) handed_out_ = Clock::now();
        return event;
    }

    void Report() const {
        std::vector<double> t = times_ms_;
        if (t.empty()) return;
        std::sort(t.begin(), t.end());
        std::printf(
            "action to frame: median %.2f ms, 90th percentile %.2f ms, slowest %.2f ms (%zu "
            "actions)\n",
            t[t.size() / 2], t[t.size() * 9 / 10], t.back(), t.size());
    }

  private:
    void Key(platform::VirtualKey key) {
        script_.push_back(platform::KeyEvent{main_, key, {}, true, false});
        script_.push_back(platform::KeyEvent{main_, key, {}, false, false});
    }
    void Fill() {
        // Into the search box (it has the focus), search, into the grid and about in it, back.
        for (const char* letter : {"s", "q", "5", "x", "y", "z"})
            script_.push_back(platform::TextEvent{main_, letter});
        Key(platform::VK_RETURN);
        Key(platform::VK_TAB);
        for (int i = 0; i < 10; ++i) Key(platform::VK_DOWN);
        for (int i = 0; i < 10; ++i) Key(platform::VK_UP);
        script_.push_back(
            platform::KeyEvent{main_, platform::VK_TAB, {.shift = true}, true, false});
        script_.push_back(
            platform::KeyEvent{main_, platform::VK_TAB, {.shift = true}, false, false});
        for (int i = 0; i < 6; ++i) Key(platform::VK_BACK);
    }

    int rounds_;
    platform::WindowId main_ = platform::kNoWindow;
    std::deque<platform::Event> script_;
    std::optional<Clock::time_point> handed_out_;
    std::vector<double> times_ms_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: action_time FOLDER [ROUNDS]\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    ScriptedBackend backend(argc > 2 ? std::atoi(argv[2]) : 5);
    const int code = app::RunProgram(backend, "eterspis");
    backend.Report();
    return code;
}

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "gfx/png.h"
#include "platform/sdl_backend.h"

extern char** environ;

namespace platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One private X server for the whole suite. -displayfd lets Xvfb pick a free display itself, so
// parallel test runs never collide on a number.
class XvfbServer {
  public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                              "1024x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        int error =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (error != 0) {
            close(fds[0]);
            pid_ = 0;
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = 0;
    std::string display_;
};

XvfbServer server;
bool server_running = false;

class SdlOnXvfb : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_running = server.start();
        if (server_running) setenv("DISPLAY", server.display().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
    }
    static void TearDownTestSuite() { server.stop(); }

    void SetUp() override {
        ASSERT_TRUE(server_running) << "Xvfb did not start (scripts/install-deps installs it)";
        backend_ = std::make_unique<SdlBackend>();
    }

    // Events until `done` says enough or 30 s pass (a busy machine may be slow).
    template <typename Done>
    std::vector<Event> collect(Done done) {
        std::vector<Event> events;
        TimePoint give_up = backend_->now() + 30s;
        while (!done(events) && backend_->now() < give_up) {
            if (auto e = backend_->wait_event(backend_->now() + 100ms)) events.push_back(*e);
        }
        return events;
    }

    // The environment of the commands: the test's display, and a UTF-8 locale whatever the
    // caller's is, since xdotool reads the text it types in the locale's encoding.
    static std::string command_line(const std::string& command) {
        return "DISPLAY=" + server.display() + " LC_ALL=C.UTF-8 " + command;
    }

    // Standard output of a command run against the test's display.
    std::string output_of(const std::string& command) {
        std::string line = command_line(command) + " 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(line.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
            pclose(pipe);
        }
        return out;
    }

    void run(const std::string& command) {
        std::string line = command_line(command) + " >/dev/null 2>&1";
        ASSERT_EQ(system(line.c_str()), 0) << line;
    }

    std::unique_ptr<SdlBackend> backend_;
};

template <typename T>
bool contains(const std::vector<Event>& events, const T& wanted) {
    for (const Event& e : events) {
        if (auto p = std::get_if<T>(&e); p && *p == wanted) return true;
    }
    return false;
}

TEST_F(SdlOnXvfb, ShowsPresentedFramesCentredOnTheScreen) {
    WindowId window = backend_->create_window({"ETERSPIS", 623, 410});
    EXPECT_EQ(backend_->desktop_bounds(), (gfx::Rect{0, 0, 1024, 768}));
    backend_->show_window(window);

    std::vector<std::uint32_t> frame(623 * 410, 0x336699);
    for (int y = 30; y < 40; ++y) {
        for (int x = 20; x < 30; ++x) frame[y * 623 + x] = 0xFF0000;
    }
    frame[409 * 623 + 622] = 0x00FF00;  // the last pixel: the frame is not cut short
    gfx::PixelView view{frame.data(), 623, 410, 623};
    backend_->present(window, view);
    collect([&](const std::vector<Event>& events) {
        return std::any_of(events.begin(), events.end(),
                           [](const Event& e) { return std::holds_alternative<ExposeEvent>(e); });
    });
    backend_->present(window, view);

    // No window manager, so no frame: the client area itself is centred.
    gfx::Point origin = backend_->client_origin(window);
    EXPECT_EQ(origin, (gfx::Point{(1024 - 623) / 2, (768 - 410) / 2}));

    fs::path shot = fs::temp_directory_path() / ("xvfb-root-" + std::to_string(getpid()) + ".png");
    run("import -window root " + shot.string());
    gfx::Image screen = gfx::load_png(shot);
    fs::remove(shot);
    ASSERT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.at(origin.x + 25, origin.y + 35), 0xFF0000u);
    EXPECT_EQ(screen.at(origin.x + 100, origin.y + 100), 0x336699u);
    EXPECT_EQ(screen.at(origin.x, origin.y), 0x336699u);
    EXPECT_EQ(screen.at(origin.x + 622, origin.y + 409), 0x00FF00u);
    EXPECT_NE(screen.at(origin.x - 1, origin.y), 0x336699u) << "the window is larger than asked";

    // Not resizable: the window manager is told the smallest and largest size are the same.
    std::string hints =
        output_of("xprop -id $(xdotool search --name '^ETERSPIS$' | head -1) WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 623 by 410"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 623 by 410"), std::string::npos) << hints;
}

TEST_F(SdlOnXvfb, KeysAndClicksArriveAsWindowsWouldReportThem) {
    WindowId window = backend_->create_window({"ETERSPIS", 623, 410});
    backend_->show_window(window);
    gfx::Point origin = backend_->client_origin(window);
    // Without a window manager the keyboard follows the pointer.
    run("xdotool mousemove " + std::to_string(origin.x + 200) + " " +
        std::to_string(origin.y + 128));
    run("xdotool click 1");
    run("xdotool key alt+z");
    run("xdotool type a");
    run("xdotool key KP_Enter");
    // A Polish letter typed with AltGr (right Alt) is text, not a shortcut.
    run("setxkbmap pl");
    run("xdotool type ą");
    run("xdotool key alt+F4");

    std::vector<Event> events = collect([&](const std::vector<Event>& events) {
        return contains(events, CloseRequestEvent{window});
    });
    EXPECT_TRUE(
        contains(events, MouseButtonEvent{window, 200, 128, MouseButton::Left, true, {}, 1}));
    EXPECT_TRUE(contains(events, KeyEvent{window, 'Z', {.alt = true}, true, false}));
    EXPECT_FALSE(contains(events, TextEvent{window, "z"})) << "Alt+Z must not type a letter";
    EXPECT_TRUE(contains(events, TextEvent{window, "a"}));
    EXPECT_TRUE(contains(events, KeyEvent{window, VK_RETURN, {}, true, false}));
    EXPECT_TRUE(contains(events, TextEvent{window, "ą"}));
    EXPECT_TRUE(contains(events, KeyEvent{window, 'A', {.alt_gr = true}, true, false}));
    EXPECT_TRUE(contains(events, CloseRequestEvent{window}));
}

TEST_F(SdlOnXvfb, ModalBoxBlocksItsOwnerUntilItCloses) {
    WindowId main = backend_->create_window({"ETERSPIS", 623, 410});
    backend_->show_window(main);
    WindowId box = backend_->create_window({"Confirm", 200, 100, WindowKind::Dialog});
    backend_->show_window(box);
    backend_->set_modal_for(box, main);
    gfx::Point m = backend_->client_origin(main), b = backend_->client_origin(box);
    auto click_at = [&](gfx::Point p) {
        run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    };
    auto pressed_in = [](const std::vector<Event>& events, WindowId w) {
        return std::any_of(events.begin(), events.end(), [w](const Event& e) {
            auto p = std::get_if<MouseButtonEvent>(&e);
            return p && p->down && p->window == w;
        });
    };
    click_at({m.x + 10, m.y + 10});  // the owner, outside the box
    click_at({b.x + 20, b.y + 20});  // the box
    std::vector<Event> events = collect([&](const auto& ev) { return pressed_in(ev, box); });
    EXPECT_TRUE(pressed_in(events, box));
    EXPECT_FALSE(pressed_in(events, main)) << "the owner took a click while the box was up";

    backend_->destroy_window(box);
    click_at({m.x + 10, m.y + 10});
    events = collect([&](const auto& ev) { return pressed_in(ev, main); });
    EXPECT_TRUE(pressed_in(events, main));
}

// The Motif hints (flags; functions; decorations) tell any window manager that the main window
// is moved, minimised and closed only, a box moved and closed only; a box over another window
// is a dialog without a task-bar button, the start-up box (over nothing) has one.
TEST_F(SdlOnXvfb, TellsTheWindowManagerWhatEachKindOfWindowMayDo) {
    const struct {
        const char* title;
        WindowKind kind;
        const char* hints;
        bool skips_taskbar;
        const char* type;
    } windows[] = {
        {"ETERSPIS", WindowKind::Main, "0x3, 0x2c, 0x3a, 0x0, 0x0", false, "TYPE_NORMAL"},
        {"Confirm", WindowKind::Dialog, "0x3, 0x24, 0x1a, 0x0, 0x0", true, "TYPE_DIALOG"},
        {"Application Error", WindowKind::StandaloneDialog, "0x3, 0x24, 0x1a, 0x0, 0x0", false,
         "TYPE_NORMAL"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.title);
        backend_->show_window(backend_->create_window({w.title, 200, 100, w.kind}));
        const std::string id =
            "$(xdotool search --name '^" + std::string(w.title) + "$' | head -1)";
        const std::string hints = output_of("xprop -id " + id + " _MOTIF_WM_HINTS");
        EXPECT_NE(hints.find(w.hints), std::string::npos) << hints;
        const std::string state = output_of("xprop -id " + id + " _NET_WM_STATE");
        EXPECT_EQ(state.find("SKIP_TASKBAR") != std::string::npos, w.skips_taskbar) << state;
        const std::string type = output_of("xprop -id " + id + " _NET_WM_WINDOW_TYPE");
        EXPECT_NE(type.find(std::string("_NET_WM_WINDOW_") + w.type), std::string::npos) << type;
    }
}

// A box made modal before it is shown is mapped as a box of its owner (transient for it, so a
// window manager keeps it above the owner and treats it as a dialog) and takes the focus when
// it shows.
TEST_F(SdlOnXvfb, ABoxMadeModalBeforeItShowsIsTransientForItsOwnerAndTakesTheFocus) {
    WindowId main = backend_->create_window({"ETERSPIS", 623, 410});
    backend_->show_window(main);
    WindowId box = backend_->create_window({"Confirm", 200, 100, WindowKind::Dialog});
    backend_->set_modal_for(box, main);
    backend_->wait_event(backend_->now());  // SDL's requests reach the server as it polls
    auto x_window = [&](const std::string& title) {
        const std::string id = output_of("xdotool search --name '^" + title + "$' | head -1");
        return id.substr(0, id.find('\n'));
    };
    const std::string x_main = x_window("ETERSPIS"), x_box = x_window("Confirm");
    ASSERT_FALSE(x_main.empty());
    ASSERT_FALSE(x_box.empty());
    const std::string transient = output_of("xprop -id " + x_box + " WM_TRANSIENT_FOR");
    EXPECT_NE(transient.find("window id # 0x"), std::string::npos) << transient;
    std::stringstream hex;
    hex << std::hex << std::stoul(x_main);
    EXPECT_NE(transient.find("0x" + hex.str()), std::string::npos) << transient;
    EXPECT_NE(output_of("xwininfo -id " + x_box).find("Map State: IsUnMapped"), std::string::npos);

    backend_->show_window(box);
    auto box_focused = [box](const std::vector<Event>& events) {
        return contains(events, FocusEvent{box, true});
    };
    EXPECT_TRUE(box_focused(collect(box_focused)));
}

// A shortcut menu's window lies outside the window manager's care and takes clicks.
TEST_F(SdlOnXvfb, AMenuWindowIsUnmanagedAndTakesClicks) {
    WindowId main = backend_->create_window({"ETERSPIS", 623, 410});
    backend_->show_window(main);
    WindowId menu = backend_->create_window({"menu", 120, 150, WindowKind::Menu});
    backend_->move_window(menu, {300, 200});
    backend_->show_window(menu);
    const std::string info = output_of("xwininfo -id $(xdotool search --name '^menu$' | head -1)");
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
    run("xdotool mousemove 340 260 click 1");
    auto pressed_on_menu = [menu](const std::vector<Event>& events) {
        return std::any_of(events.begin(), events.end(), [menu](const Event& e) {
            auto p = std::get_if<MouseButtonEvent>(&e);
            return p && p->down && p->window == menu;
        });
    };
    EXPECT_TRUE(pressed_on_menu(collect(pressed_on_menu)));
}

TEST_F(SdlOnXvfb, TerminationSignalEndsAWaitAsAQuitRequest) {
    backend_->create_window({"ETERSPIS", 100, 100});
    std::thread sender([] {
        std::this_thread::sleep_for(100ms);
        kill(getpid(), SIGTERM);
    });
    std::optional<Event> event = backend_->wait_event(std::nullopt);  // no deadline at all
    sender.join();
    ASSERT_TRUE(event);
    EXPECT_TRUE(std::holds_alternative<QuitRequestEvent>(*event));
}

}  // namespace
}  // namespace platform

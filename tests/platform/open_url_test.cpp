#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/open_url.h"
#include "tests/support/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A launcher that records its arguments and session, then stays alive until released, so the
// test can tell whether open_url waited for it.
struct RecordingLauncher {
    test_support::ScratchFolder folder;
    fs::path dir = folder.path();
    fs::path script;
    fs::path record;
    fs::path release;

    RecordingLauncher() {
        script = dir / "launcher";
        record = dir / "record";
        release = dir / "release";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "d=$(dirname \"$0\")\n"
                                 "{ echo \"$#\"; printf '%s\\n' \"$1\"; echo $$;\n"
                                 "  cut -d' ' -f6 /proc/$$/stat; } > \"$d/record.tmp\"\n"
                                 "mv \"$d/record.tmp\" \"$d/record\"\n"
                                 "read line < \"$d/release\"\n";
        fs::permissions(script, fs::perms::owner_all);
        mkfifo(release.c_str(), 0600);
    }

    // Lines of the record once the launcher has written it; empty after 20 s without one.
    std::vector<std::string> wait_for_record() const {
        for (int i = 0; i < 2000 && !fs::exists(record); ++i) std::this_thread::sleep_for(10ms);
        std::ifstream in(record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    void let_it_finish() const { std::ofstream(release) << "go\n"; }
};

bool reaped(pid_t pid) {
    for (int i = 0; i < 2000; ++i) {
        reap_finished_launchers();
        // A zombie still answers kill(pid, 0); a reaped child does not.
        if (kill(pid, 0) == -1 && errno == ESRCH) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(OpenUrl, PassesTheUrlAsOneArgumentWithoutAShellAndDoesNotWait) {
    RecordingLauncher launcher;
    const std::string url = "http://example.invalid/BAZODAWCA/?a=1;b=2 c&d='x' \"$(touch pwned)\"";
    auto call = std::async(std::launch::async, [&] { return open_url(url, launcher.script); });
    // The launcher cannot end before it is released below, so open_url must return first.
    ASSERT_EQ(call.wait_for(20s), std::future_status::ready) << "open_url waited for the launcher";
    EXPECT_TRUE(call.get());

    std::vector<std::string> record = launcher.wait_for_record();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0], "1");
    EXPECT_EQ(record[1], url);
    EXPECT_EQ(record[2], record[3]) << "the launcher leads a session of its own";
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(launcher.dir / "pwned"));

    launcher.let_it_finish();
    EXPECT_TRUE(reaped(std::stoi(record[2])));
}

TEST(OpenUrl, ReportsALauncherThatCannotStart) {
    EXPECT_FALSE(open_url("http://example.invalid/", "/nonexistent/eterspis-launcher"));
    EXPECT_FALSE(open_url("http://example.invalid/", "eterspis-no-such-launcher-in-path"));
}

// Sets PATH and the working folder for one test and puts both back.
class SearchSetting {
  public:
    SearchSetting(const std::string& path, const fs::path& working_folder)
        : old_folder_(fs::current_path()) {
        if (const char* old = getenv("PATH")) old_path_ = old;
        setenv("PATH", path.c_str(), 1);
        fs::current_path(working_folder);
    }
    ~SearchSetting() {
        fs::current_path(old_folder_);
        if (old_path_)
            setenv("PATH", old_path_->c_str(), 1);
        else
            unsetenv("PATH");
    }

  private:
    fs::path old_folder_;
    std::optional<std::string> old_path_;
};

// An executable that leaves a file named "ran" beside itself.
void plant_launcher(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n";
    fs::permissions(file, fs::perms::owner_all);
}

TEST(OpenUrl, NeverRunsALauncherFromTheWorkingFolder) {
    RecordingLauncher launcher;  // the one in a real, absolute PATH folder
    const fs::path shared = launcher.dir / "shared";
    plant_launcher(shared / "xdg-open");
    plant_launcher(shared / "bin/xdg-open");
    plant_launcher(shared / "launcher");
    const std::string url = "http://example.invalid/";

    // PATH entries that mean the working folder, and one relative to it.
    for (const char* path : {":", ":/nonexistent", "/nonexistent:", "/nonexistent::/nowhere", ".",
                             "bin", "./bin:/nonexistent"}) {
        SCOPED_TRACE(path);
        SearchSetting setting(path, shared);
        EXPECT_FALSE(open_url(url));
    }
    // Absolute folders are searched, whatever comes before them; the planted copy never runs.
    // (The launcher's own commands come from the system's folders.)
    {
        SearchSetting setting(":bin:" + launcher.dir.string() + ":/usr/bin:/bin", shared);
        EXPECT_TRUE(open_url(url, "launcher"));
    }
    std::vector<std::string> record = launcher.wait_for_record();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[1], url);
    launcher.let_it_finish();
    EXPECT_FALSE(fs::exists(shared / "ran"));
    EXPECT_FALSE(fs::exists(shared / "bin/ran"));
}

// The desktop's opener is a shell script that tries browsers by name. It starts in the user's
// home (the root without one), not in our working folder, which may be a shared folder, and
// with PATH's empty and relative entries taken out, so a browser planted in the shared folder
// never runs.
TEST(OpenUrl, TheLauncherStartsInTheHomeFolderWithOnlyAbsolutePathFolders) {
    test_support::ScratchFolder tools, home, shared;
    const fs::path opener = tools.path() / "opener";
    std::ofstream(opener) << "#!/bin/sh\n"
                             "x-www-browser \"$1\" 2>/dev/null\n"
                             "d=$(dirname \"$0\")\n"
                             "{ pwd; printf '%s\\n' \"$PATH\"; } > \"$d/where.tmp\"\n"
                             "mv \"$d/where.tmp\" \"$d/where\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    plant_launcher(shared.path() / "x-www-browser");
    plant_launcher(shared.path() / "bin/x-www-browser");

    const std::optional<std::string> old_home =
        getenv("HOME") ? std::optional<std::string>(getenv("HOME")) : std::nullopt;
    for (const auto& [home_setting, started_in] :
         {std::pair{home.path().string(), home.path().string()},
          std::pair{std::string("relative/home"), std::string("/")}}) {
        SCOPED_TRACE(home_setting);
        fs::remove(tools.path() / "where");
        setenv("HOME", home_setting.c_str(), 1);
        {
            SearchSetting setting(":" + tools.path().string() + "::bin:./bin:/usr/bin:/bin",
                                  shared.path());
            EXPECT_TRUE(open_url("http://example.invalid/", "opener"));
        }
        for (int i = 0; i < 2000 && !fs::exists(tools.path() / "where"); ++i)
            std::this_thread::sleep_for(10ms);
        std::ifstream in(tools.path() / "where");
        std::string folder, path;
        std::getline(in, folder);
        std::getline(in, path);
        EXPECT_EQ(folder, started_in);
        EXPECT_EQ(path, tools.path().string() + ":/usr/bin:/bin");
        EXPECT_FALSE(fs::exists(shared.path() / "ran"));
        EXPECT_FALSE(fs::exists(shared.path() / "bin/ran"));
    }
    if (old_home)
        setenv("HOME", old_home->c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(OpenUrl, DesktopOpenerHandsTheUrlToTheBrowserVariable) {
    ASSERT_EQ(system("command -v xdg-open >/dev/null 2>&1"), 0)
        << "xdg-open is not installed (scripts/install-deps installs xdg-utils)";
    RecordingLauncher launcher;
    setenv("BROWSER", launcher.script.c_str(), 1);
    const std::string url = "http://example.invalid/BAZODAWCA/";
    EXPECT_TRUE(open_url(url));
    std::vector<std::string> record = launcher.wait_for_record();
    unsetenv("BROWSER");
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record[1], url);
    launcher.let_it_finish();
}

}  // namespace
}  // namespace platform

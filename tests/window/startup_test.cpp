#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "app/startup.h"
#include "engine/engine_error.h"
#include "fixture.h"
#include "platform/headless_backend.h"
#include "station_fixture.h"
#include "ui/application.h"
#include "ui/error_text.h"
#include "ui/message_box.h"
#include "window/unit9.h"

namespace window::testing {
namespace {

// Remembers every window the program made and whether it was ever shown, and the text and
// window kind of the message boxes shown.
class RecordingBackend : public platform::HeadlessBackend {
  public:
    platform::WindowId create_window(const platform::WindowOptions& options) override {
        auto id = HeadlessBackend::create_window(options);
        titles[id] = options.title;
        return id;
    }
    void show_window(platform::WindowId window) override {
        shown.push_back(titles[window]);
        HeadlessBackend::show_window(window);
        if (auto* box = dynamic_cast<ui::TMessageForm*>(ui::Application()->ModalForm())) {
            box_texts.push_back(box->Text());
            box_kinds.push_back(kind(window));
        }
    }
    std::map<platform::WindowId, std::string> titles;
    std::vector<std::string> shown;
    std::vector<std::string> box_texts;
    std::vector<platform::WindowKind> box_kinds;
};

class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::filesystem::path& dir)
        : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

TEST(Startup, MissingTableShowsTheApplicationErrorBoxAndEndsWithCode1) {
    station::testing::TempDir dir;
    WorkingDirectory cwd(dir.path());
    RecordingBackend backend;
    EXPECT_EQ(app::RunProgram(backend, "/opt/eterspis/eterspis"), 1);
    EXPECT_EQ(backend.shown, (std::vector<std::string>{"Application Error"}));
    EXPECT_EQ(Form1Call, nullptr);
}

TEST(Startup, MissingTableReportIsAnEngineErrorNamingTheFile) {
    station::testing::TempDir dir;
    WorkingDirectory cwd(dir.path());
    try {
        station::TTable table;
        table.Open();
        FAIL() << "opened a missing table";
    } catch (const engine::EDBEngineError& error) {
        auto text = ui::startup_error_text(base::exception_class_name(error),
                                           ui::raise_site_of(error), error.what());
        EXPECT_TRUE(text.starts_with("Exception EDBEngineError in module ")) << text;
        EXPECT_NE(text.find("sp.dbf"), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with(".")) << text;
    }
}

TEST(Startup, TableWithoutItsTagFailsTheStartToo) {
    station::testing::TempDir dir;
    station::testing::make_station_table(dir.path(), {{"SP9ABC"}}, "CALL");
    WorkingDirectory cwd(dir.path());
    RecordingBackend backend;
    EXPECT_EQ(app::RunProgram(backend, "eterspis"), 1);
    EXPECT_EQ(backend.shown, (std::vector<std::string>{"Application Error"}));
}

// The box names the error's class and tells its message: the cursor's own for a table without
// the tag, the engine's for a file that is no table (the module is the test program here).
// Having no window under it, the box is a dialog of its own, with a task-bar button.
TEST(Startup, TheStartupBoxTellsTheErrorsClassAndMessage) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* text;  // a pattern
    } cases[] = {
        {"a table without its tag",
         [](const std::filesystem::path& dir) {
             station::testing::make_station_table(dir, {{"SP9ABC"}}, "CALL");
         },
         R"(Exception EDatabaseError in module \S+ at [0-9A-F]{8}\.\n)"
         R"(Table1: Index does not exist\. Index: ZNAK\.)"},
        {"a damaged table",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_directories(dir / "stacje");
             std::ofstream(dir / "stacje" / "sp.dbf") << "not a table at all";
         },
         R"(Exception EDBEngineError in module \S+ at [0-9A-F]{8}\.\n)"
         R"(Corrupt table/index header\.[^]*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station::testing::TempDir dir;
        c.make(dir.path());
        WorkingDirectory cwd(dir.path());
        RecordingBackend backend;
        EXPECT_EQ(app::RunProgram(backend, "/opt/eterspis/eterspis"), 1);
        ASSERT_EQ(backend.box_texts.size(), 1u);
        EXPECT_TRUE(std::regex_match(backend.box_texts[0], std::regex(c.text)))
            << backend.box_texts[0];
        EXPECT_EQ(backend.box_kinds[0], platform::WindowKind::StandaloneDialog);
        EXPECT_EQ(backend.shown, (std::vector<std::string>{"Application Error"}));
    }
}

TEST(Startup, ClosingTheWindowEndsWithCode0) {
    station::testing::TempDir dir;
    station::testing::make_station_table(dir.path(), {{"SP9ABC"}});
    WorkingDirectory cwd(dir.path());
    RecordingBackend backend;
    backend.request_close(1);    // the main window is the first one made
    backend.type_text(1, "SP");  // never handled: the loop ends at the close
    EXPECT_EQ(app::RunProgram(backend, "eterspis"), 0);
    EXPECT_EQ(backend.shown, (std::vector<std::string>{"ETERSPIS"}));
    EXPECT_GE(backend.queued_events(), 2u);  // the typed text is still waiting
}

// SIGTERM and the end of the desktop session arrive as a quit request. One that comes while
// the table opens ends the start there, without a report.
TEST(Startup, QuitRequestEndsWithCode0) {
    station::testing::TempDir dir;
    station::testing::make_station_table(dir.path(), {{"SP9ABC"}});
    WorkingDirectory cwd(dir.path());
    RecordingBackend backend;
    backend.request_quit();
    backend.type_text(1, "S");
    EXPECT_EQ(app::RunProgram(backend, "eterspis"), 0);
    EXPECT_TRUE(backend.shown.empty());
    EXPECT_GE(backend.queued_events(), 1u);
}

// A quit request that comes while the engine works through the table (here: a search) stops
// that work at once; the error it leaves is not reported to anybody.
TEST(Startup, QuitRequestStopsASearchWithoutAReport) {
    station::testing::TempDir dir;
    station::testing::make_station_table(dir.path(), {{"SP9ABC"}, {"SQ5XYZ"}});
    WorkingDirectory cwd(dir.path());
    // The request comes as Enter is handed out, so it waits while the search runs.
    struct QuitAtEnter : RecordingBackend {
        std::optional<platform::Event> wait_event(
            std::optional<platform::TimePoint> deadline) override {
            auto event = RecordingBackend::wait_event(deadline);
            if (const auto* key = event ? std::get_if<platform::KeyEvent>(&*event) : nullptr;
                key && key->key == platform::VK_RETURN && key->down)
                request_quit();
            return event;
        }
    } backend;
    backend.type_text(1, "SP0NONE");
    backend.press_key(1, platform::VK_RETURN);
    EXPECT_EQ(app::RunProgram(backend, "eterspis"), 0);
    EXPECT_EQ(backend.shown, (std::vector<std::string>{"ETERSPIS"}));
}

// An index whose branches share blocks would make the first page of stations go round; the
// start reports it as damage.
TEST(Startup, AnIndexWhoseBranchesShareBlocksFailsTheStart) {
    station::testing::TempDir dir;
    station::testing::make_station_table(dir.path(), {{"SP9ABC"}, {"SQ5XYZ"}});
    engine::testing::share_subtrees(dir.path() / "stacje/SP.MDX");
    WorkingDirectory cwd(dir.path());
    RecordingBackend backend;
    EXPECT_EQ(app::RunProgram(backend, "eterspis"), 1);
    EXPECT_EQ(backend.shown, (std::vector<std::string>{"Application Error"}));
}

}  // namespace
}  // namespace window::testing

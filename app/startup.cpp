#include "app/startup.h"

#include <exception>

#include "engine/interrupt.h"
#include "resources/program_icon.h"
#include "ui/application.h"
#include "window/unit9.h"

namespace app {

namespace {

// The backend the engine asks, between blocks of long work, whether the program is to end.
platform::Backend* running_backend = nullptr;

bool quit_requested() {
    return running_backend && running_backend->quit_pending();
}

// Lets a request to end the program stop the engine's long work while the program runs.
class InterruptOnQuit {
  public:
    explicit InterruptOnQuit(platform::Backend& backend) {
        running_backend = &backend;
        engine::set_interrupt_check(&quit_requested);
    }
    ~InterruptOnQuit() {
        engine::set_interrupt_check(nullptr);
        running_backend = nullptr;
    }
    InterruptOnQuit(const InterruptOnQuit&) = delete;
    InterruptOnQuit& operator=(const InterruptOnQuit&) = delete;
};

}  // namespace

int RunProgram(platform::Backend& backend, const std::string& program_path) {
    InterruptOnQuit interrupt_on_quit(backend);
    ui::TApplication application(backend, program_path);
    application.SetIcon(resources::ProgramIcon());
    application.SetShowHint(true);
    try {
        application.CreateForm<window::TForm1Call>();
    } catch (const std::exception& error) {
        window::Form1Call = nullptr;
        // Asked to end while starting: the start stops there, as the end it was asked for.
        if (backend.quit_pending()) return 0;
        ui::ShowStartupError(application, error);
        return 1;
    }
    try {
        application.Run();
    } catch (const std::exception& error) {
        // The loop itself has no guard: an error outside every handler ends the program.
        ui::ShowStartupError(application, error);
        return 1;
    }
    return 0;
}

}  // namespace app

#include "app/startup.h"

#include <exception>

#include "resources/program_icon.h"
#include "ui/application.h"
#include "window/unit9.h"

namespace app {

int RunProgram(platform::Backend& backend, const std::string& program_path) {
    ui::TApplication application(backend, program_path);
    application.SetIcon(resources::ProgramIcon());
    application.SetShowHint(true);
    try {
        application.CreateForm<window::TForm1Call>();
    } catch (const std::exception& error) {
        window::Form1Call = nullptr;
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

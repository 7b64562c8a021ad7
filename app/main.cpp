// Program entry: starts the platform, builds the main window (which opens the station table),
// runs the message loop and ends with the exit code of the outcome.

#include <cstdio>
#include <exception>
#include <memory>

#include "app/startup.h"
#include "platform/sdl_backend.h"

int main(int argc, char** argv) {
    std::unique_ptr<platform::SdlBackend> backend;
    try {
        backend = std::make_unique<platform::SdlBackend>();
    } catch (const std::exception& e) {
        // No display: there is nowhere to show a box.
        std::fprintf(stderr, "eterspis: %s\n", e.what());
        return 1;
    }
    return app::RunProgram(*backend, argc > 0 ? argv[0] : "eterspis");
}

#pragma once

#include <string>

#include "platform/backend.h"

namespace app {

// The program from start-up to its end on the given backend: the application object, the main
// window built from its design (the table opens on the way), the message loop, the ending.
// Returns the exit code: 0 after the window was closed, 1 after a failed start.
int RunProgram(platform::Backend& backend, const std::string& program_path);

}  // namespace app

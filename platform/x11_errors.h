#pragma once

namespace platform {

// Makes X protocol errors non-fatal for this process. Xlib's default handler ends the program
// with exit code 1 on any error. SDL wakes its event wait by sending a message to one of our
// windows over a second connection; when that window has just been destroyed (closing by
// Alt+F4 raced it now and then), the error surfaces as SDL shuts down and must not turn a clean
// close into a failed exit. Errors about windows that are gone are ignored, others reported on
// standard error. Install it before SDL starts, since SDL restores the handler it found.
void install_x11_error_guard();

}  // namespace platform

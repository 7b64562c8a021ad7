#include "platform/x11_errors.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace platform {

namespace {

int report_x11_error(Display* display, XErrorEvent* error) {
    // A window that is already gone is what closing races produce; anything else is worth a line.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "eterspis: X error ignored: %s (request %d)\n", text,
                 static_cast<int>(error->request_code));
    return 0;
}

}  // namespace

void install_x11_error_guard() {
    XSetErrorHandler(report_x11_error);
}

}  // namespace platform

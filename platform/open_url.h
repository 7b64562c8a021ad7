#pragma once

// Opening a web page in the user's browser. Fire and forget: the browser is a separate program,
// its outcome is not examined, and the caller never waits for it.

#include <string>

namespace platform {

// Starts `launcher` (a bare name is looked up in PATH's absolute folders only, never in the
// working folder; no shell) with the URL as its only argument, in a session of its own, in the
// user's home folder (the root without one) and with PATH's empty and relative entries taken
// out, and returns at once. Returns false only when the launcher could not be started
// (for example it is not installed); the page itself may still fail to open.
bool open_url(const std::string& url, const std::string& launcher = "xdg-open");

// Reaps launchers that have finished, without blocking; open_url calls it too, so finished
// launchers never pile up as zombies.
void reap_finished_launchers();

}  // namespace platform

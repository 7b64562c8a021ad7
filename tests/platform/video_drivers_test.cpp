/*
 * Checks two helpers used when opening a window. desktop_video_drivers turns the user's
 * SDL_VIDEODRIVER choice, the drivers this SDL build offers and whether the session is Wayland
 * into a comma-separated list of drivers to try. no_display_message words the error shown when no
 * display opens.
 */
#include <gtest/gtest.h>

#include "platform/video_drivers.h"

namespace platform {
namespace {

// SDL_VIDEODRIVER may choose among the drivers that show windows, never one that draws into
// memory: the program would run unseen.
TEST(VideoDrivers, OnlyDriversThatShowWindowsAreTried) {
    // Offers drivers that draw into memory or need no display beside the desktop ones, so the
    // filtering is exercised.
    const std::vector<std::string> debian = {"x11",       "wayland", "KMSDRM",
                                             "offscreen", "dummy",   "evdev"};
    struct Case {
        const char* what;
        std::optional<std::string_view> wanted;
        bool wayland_session;
        std::vector<std::string> available;
        std::string expected;
    };
    // Chosen names match in any case and come out lower case in the choice's order. If nothing
    // usable remains, the default applies: X11, plus Wayland in a Wayland session, trimmed to what
    // is available, down to an empty string.
    const Case cases[] = {
        {"no choice: X11", std::nullopt, false, debian, "x11"},
        {"no choice in a Wayland session: X11, then Wayland", std::nullopt, true, debian,
         "x11,wayland"},
        {"an empty choice is none", "", true, debian, "x11,wayland"},
        {"Wayland chosen, in a session or not", "wayland", false, debian, "wayland"},
        {"the choice's order and any case", "Wayland,X11", true, debian, "wayland,x11"},
        {"drawing into memory is no choice", "offscreen", false, debian, "x11"},
        {"nor is the dummy driver", "dummy", true, debian, "x11,wayland"},
        {"what else is chosen stays", "dummy,x11", true, debian, "x11"},
        {"a driver named twice is tried once", "x11,X11", false, debian, "x11"},
        {"a driver this SDL lacks", "wayland", true, {"x11", "offscreen"}, "x11"},
        {"an SDL without X11", std::nullopt, false, {"wayland", "dummy"}, ""},
        {"an SDL that cannot show windows", "offscreen", true, {"offscreen", "dummy"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(desktop_video_drivers(c.wanted, c.available, c.wayland_session), c.expected);
    }
}

TEST(VideoDrivers, TheMessageNamesTheDisplayThatFailed) {
    struct Case {
        std::optional<std::string_view> x11;
        std::optional<std::string_view> wayland;
        std::string expected;
    };
    // An empty DISPLAY reads as unset, and each display that was set is quoted in the message.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "no display to open the window on: DISPLAY is not set"},
        {"", std::nullopt, "no display to open the window on: DISPLAY is not set"},
        {":99", std::nullopt, "cannot open the display \":99\""},
        {std::nullopt, "wayland-1", "cannot open the Wayland display \"wayland-1\""},
        {":99", "wayland-1",
         "cannot open the display \":99\" or the Wayland display \"wayland-1\""},
    };
    for (const Case& c : cases) EXPECT_EQ(no_display_message(c.x11, c.wayland), c.expected);
}

}  // namespace
}  // namespace platform

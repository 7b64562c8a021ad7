/*
 * Picks which SDL desktop video drivers to try and words the error shown when no display opens.
 * desktop_video_drivers turns a comma-separated request into a list of only x11 and wayland, kept
 * to what is available, falling back to x11 and, in a Wayland session, wayland.
 */
#include "platform/video_drivers.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"

namespace platform {

namespace {

// In SDL's order of preference.
constexpr std::array<std::string_view, 2> kDesktopDrivers = {"x11", "wayland"};

bool is_set(std::optional<std::string_view> value) {
    return value && !value->empty();
}

}  // namespace

std::string desktop_video_drivers(std::optional<std::string_view> wanted,
                                  const std::vector<std::string>& available, bool wayland_session) {
    auto usable = [&](std::string_view name) {
        return std::any_of(available.begin(), available.end(),
                           [&](const std::string& a) { return base::ascii::iequals(a, name); });
    };
    std::vector<std::string_view> chosen;
    auto choose = [&](std::string_view name) {
        for (std::string_view driver : kDesktopDrivers)
            if (base::ascii::iequals(name, driver) && usable(driver) &&
                std::find(chosen.begin(), chosen.end(), driver) == chosen.end())
                chosen.push_back(driver);
    };
    // Names keep the requested order, match case-insensitively, and empty, unknown or repeated
    // ones are skipped: "Wayland,foo,x11,X11" with both available gives "wayland,x11".
    for (std::string_view rest = wanted.value_or(""); !rest.empty();) {
        const std::size_t comma = rest.find(',');
        choose(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    // Even the fallback can leave the list empty, when x11 is unavailable outside a Wayland
    // session.
    if (chosen.empty()) {
        choose("x11");
        if (wayland_session) choose("wayland");
    }
    std::string list;
    for (std::string_view driver : chosen) {
        if (!list.empty()) list += ',';
        list += driver;
    }
    return list;
}

std::string no_display_message(std::optional<std::string_view> x11_display,
                               std::optional<std::string_view> wayland_display) {
    // With both set the message reads: cannot open the display ":0" or the Wayland display
    // "wayland-0".
    if (!is_set(x11_display) && !is_set(wayland_display))
        return "no display to open the window on: DISPLAY is not set";
    std::string message = "cannot open";
    if (is_set(x11_display)) message += " the display \"" + std::string(*x11_display) + "\"";
    if (is_set(x11_display) && is_set(wayland_display)) message += " or";
    if (is_set(wayland_display))
        message += " the Wayland display \"" + std::string(*wayland_display) + "\"";
    return message;
}

}  // namespace platform

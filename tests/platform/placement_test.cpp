#include <gtest/gtest.h>

#include "platform/backend.h"

namespace platform {
namespace {

TEST(WindowPlacement, CentresOnTheDesktopAndNeverGoesNegative) {
    struct Case {
        gfx::Size desktop;
        gfx::Size window;
        gfx::Point expected;
    };
    const Case cases[] = {
        {{1024, 768}, {631, 437}, {196, 165}},    // halves truncated: 196.5, 165.5
        {{1920, 1080}, {631, 437}, {644, 321}},   // 644.5, 321.5
        {{2944, 1080}, {631, 437}, {1156, 321}},  // two displays side by side
        {{632, 438}, {631, 437}, {0, 0}},         // one pixel to spare: half of it truncates to 0
        {{640, 480}, {631, 437}, {4, 21}},
        {{600, 480}, {631, 437}, {0, 21}},  // narrower than the window
        {{800, 400}, {631, 437}, {84, 0}},  // lower than the window
        {{320, 200}, {631, 437}, {0, 0}},   // smaller both ways
        {{631, 437}, {631, 437}, {0, 0}},
    };
    for (const Case& c : cases) {
        gfx::Point p = centred_position(c.desktop, c.window);
        EXPECT_EQ(p, c.expected) << "desktop " << c.desktop.width << "x" << c.desktop.height;
    }
}

}  // namespace
}  // namespace platform

#include "platform/accessibility_recorder.h"
#include "window_fixture.h"

namespace window::testing {
namespace {

class AccessibilityTest : public WindowTest {
  protected:
    platform::a11y::Recorder recorder;
};

TEST_F(AccessibilityTest, Explore) {
    Start({{"SP9ABC"}, {"SQ5XYZ"}, {"SP7ZOL"}});
    std::cout << platform::a11y::dump_tree(app->AccessibleRoot(), {.states = true, .text = true});
    for (auto& e : recorder.take()) std::cout << e << "\n";
    Type("sq5");
    Key(platform::VK_RETURN);
    for (auto& e : recorder.take()) std::cout << e << "\n";
    Key(platform::VK_TAB);
    Key(platform::VK_DOWN);
    Key(platform::VK_RIGHT);
    for (auto& e : recorder.take()) std::cout << e << "\n";
}

}  // namespace
}  // namespace window::testing

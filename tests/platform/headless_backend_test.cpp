/*
 * Exercises HeadlessBackend, a backend with no display: scripted input calls queue events,
 * wait_event hands them out in order, and a manual clock decides when deadlines pass. The fixture
 * makes a 1024 by 768 screen with one 623 by 410 main window; tests then check placement on
 * showing, modal focus and input blocking, the kept last frame and its PNG round trip, the stored
 * clipboard, title, icon and cursor, and that a bad window id or size raises BackendError.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "base/exception.h"
#include "gfx/png.h"
#include "platform/headless_backend.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Drains the queue like an event loop would.
std::vector<Event> drain(HeadlessBackend& backend) {
    std::vector<Event> events;
    while (auto e = backend.wait_event(std::nullopt)) events.push_back(*e);
    return events;
}

struct HeadlessFixture : ::testing::Test {
    HeadlessBackend backend{{1024, 768}};
    WindowId main = backend.create_window({"ETERSPIS", 623, 410});
};

TEST_F(HeadlessFixture, ScriptedInputComesOutInOrder) {
    backend.press_key(main, VK_TAB, {.shift = true});
    backend.type_text(main, "zĄ€");
    backend.click(main, 200, 128);
    backend.mouse_down(main, 200, 128, MouseButton::Left, {}, 2);
    backend.request_close(main);
    backend.request_quit();

    // press_key expands to a down and an up event, type_text to one TextEvent per UTF-8 character,
    // and click to a move then a press and release with count 1; mouse_down alone keeps its count
    // of 2.
    std::vector<Event> expected = {
        KeyEvent{main, VK_TAB, {.shift = true}, true, false},
        KeyEvent{main, VK_TAB, {.shift = true}, false, false},
        TextEvent{main, "z"},
        TextEvent{main, "Ą"},
        TextEvent{main, "€"},
        MouseMoveEvent{main, 200, 128, {}, {}},
        MouseButtonEvent{main, 200, 128, MouseButton::Left, true, {}, 1},
        MouseButtonEvent{main, 200, 128, MouseButton::Left, false, {}, 1},
        MouseButtonEvent{main, 200, 128, MouseButton::Left, true, {}, 2},
        CloseRequestEvent{main},
        QuitRequestEvent{},
    };
    EXPECT_EQ(drain(backend), expected);
}

TEST_F(HeadlessFixture, DeadlinesPassOnlyWhenTheClockIsAdvanced) {
    TimePoint deadline = backend.now() + 400ms;
    // Waiting with nothing queued neither blocks nor moves the clock.
    EXPECT_FALSE(backend.wait_event(deadline));
    EXPECT_LT(backend.now(), deadline);
    // 399 ms leaves the clock 1 ms short, so waiting still returns nothing.
    backend.advance_clock(399ms);
    EXPECT_FALSE(backend.wait_event(deadline));
    EXPECT_LT(backend.now(), deadline);
    backend.advance_clock(1ms);
    EXPECT_GE(backend.now(), deadline);
    // An event queued before the deadline is still handed out after it has passed.
    backend.press_key(main, VK_NEXT);
    auto e = backend.wait_event(deadline);
    ASSERT_TRUE(e);
    EXPECT_TRUE(std::holds_alternative<KeyEvent>(*e));
}

TEST_F(HeadlessFixture, FirstShowingCentresLaterOnesKeepThePlace) {
    EXPECT_FALSE(backend.visible(main));
    backend.show_window(main);
    EXPECT_TRUE(backend.visible(main));
    // The first showing centres the window on the screen and focuses it; a moved window keeps its
    // place when shown again.
    EXPECT_EQ(backend.position(main), centred_position({1024, 768}, {623, 410}));
    EXPECT_EQ(backend.focused_window(), main);
    backend.move_window(main, {10, 20});
    backend.hide_window(main);
    backend.show_window(main);
    EXPECT_EQ(backend.position(main), (gfx::Point{10, 20}));
}

TEST_F(HeadlessFixture, ModalBoxTakesInputAndHandsFocusBack) {
    backend.show_window(main);
    WindowId box = backend.create_window({"Confirm", 200, 100, WindowKind::Dialog});
    backend.show_window(box);
    backend.set_modal_for(box, main);
    EXPECT_EQ(backend.focused_window(), box);
    EXPECT_EQ(backend.modal_owner(box), main);
    drain(backend);

    // While the box is modal, the owner's key and close request are both dropped, so only the
    // box's Return comes out.
    backend.press_key(main, 'A');  // the owner takes no input while the box is up
    backend.request_close(main);
    backend.press_key(box, VK_RETURN);
    std::vector<Event> expected = {KeyEvent{box, VK_RETURN, {}, true, false},
                                   KeyEvent{box, VK_RETURN, {}, false, false}};
    EXPECT_EQ(drain(backend), expected);

    // Input addressed to no window in particular is not the owner's and passes.
    backend.push_event(TextEvent{kNoWindow, "x"});
    EXPECT_EQ(drain(backend), (std::vector<Event>{TextEvent{kNoWindow, "x"}}));

    // Destroying the box hands focus back and lifts the block, so the owner's key again yields a
    // down and an up event.
    backend.destroy_window(box);
    EXPECT_EQ(backend.focused_window(), main);
    backend.press_key(main, 'A');
    EXPECT_EQ(drain(backend).size(), 2u);
}

TEST_F(HeadlessFixture, KeepsTheLastFrameReadableAndSavable) {
    EXPECT_EQ(backend.last_frame(main), nullptr);
    // A frame with a stride wider than its rows: only the rows' pixels are kept.
    std::vector<std::uint32_t> pixels(8 * 3, 0x123456);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            pixels[y * 8 + x] = static_cast<std::uint32_t>(0x010000 * x + y);
    }
    // Arguments are pixels, width, height and row stride: only the first 5 of each 8 are kept, so
    // (4, 2) is 0x010000 * 4 + 2 = 0x040002.
    backend.present(main, {pixels.data(), 5, 3, 8});
    const gfx::Image* frame = backend.last_frame(main);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 5);
    ASSERT_EQ(frame->height, 3);
    EXPECT_EQ(frame->at(4, 2), 0x040002u);
    EXPECT_EQ(frame->at(0, 1), 0x000001u);

    auto file = std::filesystem::temp_directory_path() /
                ("headless-frame-" + std::to_string(getpid()) + ".png");
    gfx::save_png(frame->view(), file);
    gfx::Image loaded = gfx::load_png(file);
    std::filesystem::remove(file);
    // The saved and reloaded frame must match pixel for pixel.
    EXPECT_EQ(gfx::compare_images(loaded, gfx::Image::copy_of(frame->view())).differing_pixels, 0);
}

TEST_F(HeadlessFixture, ClipboardTitleIconAndCursorAreKept) {
    backend.set_clipboard_text("SP9ABC ąę");
    EXPECT_EQ(backend.clipboard_text(), "SP9ABC ąę");
    backend.set_title(main, "Zmieniony");
    EXPECT_EQ(backend.title(main), "Zmieniony");
    std::uint32_t icon[4] = {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000};
    // A 2 by 2 icon with stride 2; at(1, 0) is the second entry of the first row.
    backend.set_icon(main, {icon, 2, 2, 2});
    ASSERT_TRUE(backend.icon(main));
    EXPECT_EQ(backend.icon(main)->at(1, 0), 0x0000FFu);
    backend.set_cursor(CursorShape::HandPoint);
    EXPECT_EQ(backend.cursor(), CursorShape::HandPoint);
}

TEST_F(HeadlessFixture, UnknownWindowIsAClearError) {
    // An id past every created window and a window of zero width both raise BackendError.
    EXPECT_THROW(backend.show_window(main + 100), BackendError);
    EXPECT_THROW(backend.create_window({"", 0, 10}), BackendError);
    try {
        backend.hide_window(main + 100);
        FAIL() << "hid a window that does not exist";
    } catch (const base::Exception& e) {
        // Reports name the class and where it was raised, as for every error of ours.
        EXPECT_EQ(base::exception_class_name(e), "BackendError");
    }
}

}  // namespace
}  // namespace platform

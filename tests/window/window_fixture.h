#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_backend.h"
#include "station_fixture.h"
#include "ui/application.h"
#include "window/unit9.h"

namespace window::testing {

using station::testing::Station;

// Runs the real main window on the headless backend, in a scratch folder that holds a station
// table, as the program would be started there.
class WindowTest : public ::testing::Test {
  protected:
    // Builds the window over a table of these stations and shows it.
    void Start(const std::vector<Station>& stations) {
        MakeTable(stations);
        Launch();
    }
    // The two halves of Start: the table in the scratch folder, then the program started there.
    void MakeTable(const std::vector<Station>& stations);
    void Launch();
    void TearDown() override;

    platform::WindowId Window() const { return form->Handle(); }
    // Handles everything queued so far.
    void Run() { app->ProcessMessages(); }
    void Type(const std::string& text) {
        backend.type_text(Window(), text);
        Run();
    }
    void Key(platform::VirtualKey key, platform::KeyModifiers modifiers = {}, bool repeat = false) {
        backend.key_down(Window(), key, modifiers, repeat);
        backend.key_up(Window(), key, modifiers);
        Run();
    }
    // Clicks a point of a control, given in the control's own coordinates.
    void Click(const ui::TControl& control, int x, int y);
    // The current frame, drawn anew.
    const gfx::Image& Frame();
    // Counts pixels of one colour in a rectangle of the client area.
    int CountColour(int x, int y, int width, int height, uint32_t colour);

    station::testing::TempDir dir;
    std::filesystem::path old_cwd;
    platform::HeadlessBackend backend;
    std::unique_ptr<ui::TApplication> app;
    TForm1Call* form = nullptr;
    std::vector<std::string> opened_pages;
};

}  // namespace window::testing

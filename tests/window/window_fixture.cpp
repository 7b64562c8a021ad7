/*
 * Test fixture that drives the real main form through a headless backend. Launch moves the working
 * directory into the scratch folder holding the station table, records web pages instead of
 * opening them, builds the application and shows the form. Each input helper sends its events and
 * then drains the queue. TearDown destroys the application and then restores the old directory.
 */
#include "window_fixture.h"

namespace window::testing {

void WindowTest::MakeTable(const std::vector<Station>& stations) {
    station::testing::make_station_table(dir.path(), stations);
}

void WindowTest::Launch() {
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    OpenWebPage = [this](const std::string& url) { opened_pages.push_back(url); };
    SearchCall.clear();
    app = std::make_unique<ui::TApplication>(backend, "/usr/bin/eterspis");
    form = app->CreateForm<TForm1Call>();
    form->ShowForm();
    Run();
}

void WindowTest::TearDown() {
    app.reset();
    // old_cwd stays empty when Launch never ran, so a test that stopped early leaves the working
    // directory alone.
    if (!old_cwd.empty()) std::filesystem::current_path(old_cwd);
}

void WindowTest::Click(const ui::TControl& control, int x, int y) {
    auto p = control.ClientToForm({x, y});
    backend.click(Window(), p.x, p.y);
    Run();
}

const gfx::Image& WindowTest::Frame() {
    form->Repaint();
    const auto* frame = backend.last_frame(Window());
    if (!frame) throw std::runtime_error("nothing was presented");
    return *frame;
}

int WindowTest::CountColour(int x, int y, int width, int height, uint32_t colour) {
    const auto& frame = Frame();
    int count = 0;
    // Only the low 24 bits of each pixel are compared, so the top byte is ignored; a `colour` with
    // any bit above those never matches.
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            count += (frame.at(column, row) & 0xFFFFFF) == colour;
    return count;
}

}  // namespace window::testing

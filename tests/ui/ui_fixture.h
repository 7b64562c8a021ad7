#pragma once

// A headless application with one shown form, and helpers to place controls on it in a line.

#include <gtest/gtest.h>

#include "platform/headless_backend.h"
#include "tests/ui/menu_text.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/popup_menu_window.h"

namespace ui_test {

class UiFixture : public ::testing::Test {
  public:
    UiFixture() {
        form = app.CreateForm<ui::TForm>();
        form->SetClientSize(400, 300);
    }

    // Creates a control of type T owned by the form, on `parent`, at the given bounds.
    template <class T>
    T* Add(ui::TWinControl* parent, int left, int top, int width, int height) {
        T* c = new T(form);
        c->SetParent(parent);
        c->SetBounds(left, top, width, height);
        return c;
    }

    void Show() {
        form->ShowForm();
        app.ProcessMessages();
    }
    // Handles everything queued.
    void Run() { app.ProcessMessages(); }
    platform::WindowId Win() const { return form->Handle(); }

    void Key(platform::VirtualKey key, platform::KeyModifiers mods = {}) {
        backend.press_key(Win(), key, mods);
        Run();
    }
    void Type(std::string_view text) {
        backend.type_text(Win(), text);
        Run();
    }
    void Click(int x, int y) {
        backend.click(Win(), x, y);
        Run();
    }
    // The colour of a pixel of the form's last presented frame.
    gfx::Color Pixel(int x, int y) const {
        const gfx::Image* frame = backend.last_frame(form->Handle());
        EXPECT_NE(frame, nullptr);
        return frame ? frame->at(x, y) : 0xDEADBEEF;
    }

    // The open shortcut menu, or nullptr.
    ui::TPopupMenuWindow* Menu() const {
        return dynamic_cast<ui::TPopupMenuWindow*>(app.MenuForm());
    }
    std::string MenuText() const { return ui_test::MenuText(app); }

    static constexpr platform::KeyModifiers kShift{.shift = true};
    static constexpr platform::KeyModifiers kCtrl{.ctrl = true};
    static constexpr platform::KeyModifiers kAlt{.alt = true};
    static constexpr platform::KeyModifiers kAltGr{.alt_gr = true};
    static constexpr platform::KeyModifiers kCtrlShift{.shift = true, .ctrl = true};

    platform::HeadlessBackend backend;
    ui::TApplication app{backend, "/opt/eterspis/ETERSPIS.EXE"};
    ui::TForm* form = nullptr;
};

}  // namespace ui_test

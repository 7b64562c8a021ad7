#pragma once

// A headless form holding the five record fields and a navigator, bound to a scratch station
// table, opened after everything is connected as the window does it.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/headless_backend.h"
#include "station_fixture.h"
#include "ui/application.h"
#include "ui/data/db_edit.h"
#include "ui/data/db_navigator.h"
#include "ui/edit.h"
#include "ui/form.h"

namespace record_view_test {

using station::testing::Station;
using ui::data::TNavigateBtn;

class RecordViewFixture : public ::testing::Test {
  protected:
    RecordViewFixture();
    ~RecordViewFixture() override;

    // Writes the table (as root) without opening it.
    void MakeTable(const std::vector<Station>& stations);
    // Opens the table made by MakeTable and shows the form.
    void Open();
    void Start(const std::vector<Station>& stations) {
        MakeTable(stations);
        Open();
    }

    void Run() { app.ProcessMessages(); }
    platform::WindowId Win() const { return form->Handle(); }
    void Type(std::string_view text) {
        backend.type_text(Win(), text);
        Run();
    }
    void Key(platform::VirtualKey key, platform::KeyModifiers mods = {}) {
        backend.press_key(Win(), key, mods);
        Run();
    }
    // A point of a control, in form coordinates.
    gfx::Point At(const ui::TControl& control, int x, int y) const {
        return control.ClientToForm({x, y});
    }
    void ClickAt(const ui::TControl& control, int x, int y) {
        const gfx::Point p = At(control, x, y);
        backend.click(Win(), p.x, p.y);
        Run();
    }
    // Clicks the middle of a navigator button.
    void Press(TNavigateBtn kind) {
        auto& b = *nav->Button(kind);
        ClickAt(b, b.Width() / 2, b.Height() / 2);
    }
    // Gives a field the focus as Tab would.
    void Focus(ui::TWinControl* edit) {
        edit->SetFocus();
        Run();
    }
    bool Enabled(TNavigateBtn kind) const { return nav->Button(kind)->Enabled(); }
    std::string Current(const char* field = "ZNAK") const {
        return table.FieldValues(field).value_or("");
    }
    // Texts of the error boxes shown so far (each is closed with Enter).
    std::vector<std::string> errors;

    station::testing::TempDir dir;
    std::string table_path;
    platform::HeadlessBackend backend;
    ui::TApplication app{backend, "/usr/bin/eterspis"};
    ui::TForm* form = nullptr;
    // Declared before the source: the source lets go of the table and the controls first.
    station::TTable table;
    station::TDataSource source;
    // ZNAK, ADRES, IMIE, LOK, WOJ.
    std::array<ui::data::TDBEdit*, 5> edits{};
    ui::TEdit* other = nullptr;  // somewhere else to put the focus
    ui::data::TDBNavigator* nav = nullptr;
    // How often each record field raised its change event.
    std::array<int, 5> changes{};
};

}  // namespace record_view_test

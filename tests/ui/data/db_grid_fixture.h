#pragma once

// The record grid as the main window places it, over a scratch station table, on the headless
// backend, with an edit beside it to take the focus away.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless_backend.h"
#include "station_fixture.h"
#include "ui/application.h"
#include "ui/data/db_grid.h"
#include "ui/edit.h"
#include "ui/form.h"

namespace grid_testing {

using station::testing::Station;

class GridTest : public ::testing::Test {
  protected:
    // Builds the form, opens a table of these stations and gives the grid the focus.
    void Start(const std::vector<Station>& stations);
    // The same over a table file made beforehand.
    void StartOn(const std::filesystem::path& table_path);
    // Closes the table and opens a fresh one of these stations; the grid keeps the focus.
    void Reopen(const std::vector<Station>& stations);

    void Run() { app.ProcessMessages(); }
    void Key(platform::VirtualKey key, platform::KeyModifiers mods = {});
    // Points are in the grid's own coordinates.
    void Click(gfx::Point p, int clicks = 1);
    void Drag(gfx::Point from, gfx::Point to);
    gfx::Point Centre(const gfx::Rect& r) const {
        return {r.left + r.width / 2, r.top + r.height / 2};
    }
    // Where a part of one of the grid's scroll bars stands, in the grid's coordinates.
    gfx::Rect BarPart(const ui::data::GridScrollBar& bar, ui::data::ScrollBarPart part) const {
        return bar.PartRect(part).offset(bar.Left(), bar.Top());
    }
    // The next message box is answered with this key; its text is kept in box_text.
    void AnswerBoxWith(platform::VirtualKey key);

    // Callsign of the current record, "<null>" when there is none.
    std::string Current() const;
    // Callsigns of the record window's rows, the current one in [].
    std::string Rows() const;
    std::string FieldOrder() const;
    // A pixel of a frame drawn anew, in the grid's coordinates.
    gfx::Color Pixel(int x, int y);

    station::testing::TempDir dir;
    platform::HeadlessBackend backend;
    ui::TApplication app{backend, "/usr/bin/eterspis"};
    station::TTable table;
    station::TDataSource source;
    ui::TForm* form = nullptr;
    ui::data::TDBGrid* grid = nullptr;
    ui::TEdit* edit = nullptr;
    std::string box_text;
    int boxes_shown = 0;
    int tables_made = 0;
};

}  // namespace grid_testing

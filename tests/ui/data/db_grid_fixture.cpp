/*
 * Drives the record grid under test. Start or StartOn lays out a form with a grid bound through
 * source to table, puts an edit above it, opens the table, focuses the grid and pumps messages.
 * Key, Click and Drag send input through the headless backend, converting grid points to form
 * points, and each ends with Run so the grid has handled the input before a check reads it.
 * Current, Rows and FieldOrder turn the table's state into text. Pixel repaints the form and
 * samples the backend's last frame.
 */
#include "db_grid_fixture.h"

#include "ui/message_box.h"

namespace grid_testing {

void GridTest::Start(const std::vector<Station>& stations) {
    // The table file is written into the fixture's temporary directory, and StartOn opens it from
    // that path.
    StartOn(station::testing::make_station_table(dir.path(), stations));
}

void GridTest::StartOn(const std::filesystem::path& table_path) {
    form = app.CreateForm<ui::TForm>();
    form->SetClientSize(640, 200);
    grid = new ui::data::TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(7, 40, 609, 120);
    grid->SetBorderStyle(ui::data::bsNone);
    grid->SetColor(gfx::clBlack);
    grid->SetFont({"MS Sans Serif", -11, {}, gfx::DEFAULT_CHARSET, gfx::clLime});
    grid->SetDataSource(&source);
    edit = new ui::TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(7, 8, 100, 21);
    // The chain runs grid to source to table, and the table is opened only once the chain and its
    // file name are in place.
    source.SetDataSet(&table);
    table.TableName = table_path.string();
    table.Open();
    form->ShowForm();
    // The grid takes the focus after the form is shown, and Run then handles whatever the opening
    // and focusing queued.
    grid->SetFocus();
    Run();
}

void GridTest::Reopen(const std::vector<Station>& stations) {
    table.Close();
    // Each reopen writes its table into a new numbered subfolder, so it never reuses the file just
    // closed; the third Reopen, for example, uses dir/3.
    const auto folder = dir.path() / std::to_string(++tables_made);
    table.TableName = station::testing::make_station_table(folder, stations).string();
    table.Open();
    grid->SetFocus();
    Run();
}

void GridTest::Key(platform::VirtualKey key, platform::KeyModifiers mods) {
    backend.press_key(form->Handle(), key, mods);
    Run();
}

void GridTest::Click(gfx::Point p, int clicks) {
    // The backend addresses the form's window, so grid points are first moved into form
    // coordinates.
    const gfx::Point at = grid->ClientToForm(p);
    backend.mouse_move(form->Handle(), at.x, at.y);
    backend.mouse_down(form->Handle(), at.x, at.y, platform::MouseButton::Left, {}, clicks);
    backend.mouse_up(form->Handle(), at.x, at.y);
    Run();
}

void GridTest::Drag(gfx::Point from, gfx::Point to) {
    const gfx::Point a = grid->ClientToForm(from);
    const gfx::Point b = grid->ClientToForm(to);
    backend.mouse_move(form->Handle(), a.x, a.y);
    backend.mouse_down(form->Handle(), a.x, a.y);
    // A move halfway with the left button held comes between the press and the release, so the
    // grid sees a drag rather than a click in place.
    backend.mouse_move(form->Handle(), (a.x + b.x) / 2, (a.y + b.y) / 2, {.left = true});
    backend.mouse_move(form->Handle(), b.x, b.y, {.left = true});
    backend.mouse_up(form->Handle(), b.x, b.y);
    Run();
}

void GridTest::AnswerBoxWith(platform::VirtualKey key) {
    // The hook runs whenever queued input is used up and acts only while a message form is modal,
    // so it stays set for later boxes and counts each one.
    app.OnInputExhausted = [this, key] {
        auto* box = dynamic_cast<ui::TMessageForm*>(app.ModalForm());
        if (!box) return;
        ++boxes_shown;
        box_text = box->Caption() + ": " + box->Text();
        backend.press_key(box->Handle(), key);
    };
}

std::string GridTest::Current() const {
    // A record with no ZNAK value, such as an untouched inserted one, reads as <null>.
    return table.FieldValues("ZNAK").value_or("<null>");
}

std::string GridTest::Rows() const {
    std::string out;
    // Walks the table's record window and brackets the active row; active row 1 of three gives
    // "SP1A [SP2B] SP3C".
    for (int row = 0; row < table.WindowRowCount(); ++row) {
        std::string call = table.RowValue(row, 0).value_or("<null>");
        if (row == table.ActiveRow()) call = "[" + call + "]";
        // Entries are joined by single spaces, so an empty window gives an empty string.
        out += (out.empty() ? "" : " ") + call;
    }
    return out;
}

std::string GridTest::FieldOrder() const {
    std::string out;
    for (const auto* field : table.Fields()) out += (out.empty() ? "" : " ") + field->FieldName();
    return out;
}

gfx::Color GridTest::Pixel(int x, int y) {
    // The repaint makes the sampled frame show the current state, and the mask drops the top byte
    // so only the colour bits are compared.
    form->Repaint();
    const gfx::Image* frame = backend.last_frame(form->Handle());
    EXPECT_NE(frame, nullptr);
    const gfx::Point at = grid->ClientToForm({x, y});
    return frame ? (frame->at(at.x, at.y) & 0xFFFFFF) : 0xDEADBEEF;
}

}  // namespace grid_testing

/*
 * Builds the fixture's form: a flat navigator without the delete button, five upper-case data
 * edits stacked 30 pixels apart and bound in kFields order, each counting its change events, and a
 * plain edit that can take the focus. Message boxes are recorded and closed with Enter. Open
 * connects the edits and the navigator to the source and the table before opening it, then shows
 * the form.
 */
#include "db_edit_fixture.h"

#include "ui/message_box.h"

namespace record_view_test {

namespace {
constexpr const char* kFields[] = {"ZNAK", "ADRES", "IMIE", "LOK", "WOJ"};
}

RecordViewFixture::RecordViewFixture() {
    form = app.CreateForm<ui::TForm>();
    form->SetClientSize(600, 240);
    app.OnInputExhausted = [this] {
        if (auto* box = dynamic_cast<ui::TMessageForm*>(app.ModalForm())) {
            errors.push_back(box->Text());
            backend.press_key(backend.focused_window(), platform::VK_RETURN);
        }
    };
    nav = new ui::data::TDBNavigator(form);
    nav->SetParent(form);
    nav->SetBounds(3, 3, 270, 27);
    nav->SetFlat(true);
    nav->SetVisibleButtons(ui::data::TButtonSet::All().Without(ui::data::nbDelete));
    nav->SetShowHint(true);
    for (int i = 0; i < 5; ++i) {
        auto* e = new ui::data::TDBEdit(form);
        e->SetParent(form);
        e->SetBounds(136, 40 + 30 * i, 417, 21);
        e->SetCharCase(ui::ecUpperCase);
        e->SetDataField(kFields[i]);
        e->OnChange = [this, i](ui::TObject*) { ++changes[i]; };
        edits[i] = e;
    }
    other = new ui::TEdit(form);
    other->SetParent(form);
    other->SetBounds(136, 200, 100, 21);
}

RecordViewFixture::~RecordViewFixture() = default;

void RecordViewFixture::MakeTable(const std::vector<Station>& stations) {
    table_path = station::testing::make_station_table(dir.path(), stations).string();
}

void RecordViewFixture::Open() {
    table.TableName = table_path;
    source.SetDataSet(&table);
    for (auto* e : edits) e->SetDataSource(&source);
    nav->SetDataSource(&source);
    table.Open();
    form->ShowForm();
    Run();
    // Counts are reset after the form is shown, so the changes raised by opening are not counted.
    changes = {};
}

}  // namespace record_view_test

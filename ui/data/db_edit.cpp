/*
 * Binds a one-line edit to one field through a ControlLink whose notices arrive in DataEvent.
 * Rebind looks the field up again when the source, the field name or the open state changes. Fetch
 * copies the field's value into the text and WriteBack copies changed text back. Key handlers call
 * EditCanModify so the link can start an edit, and FollowEditing keeps the control read-only
 * outside edit or insert state.
 */
#include "ui/data/db_edit.h"

#include "station/data_source.h"
#include "station/field.h"
#include "station/table.h"

namespace ui::data {

using station::TDataEvent;

TDBEdit::TDBEdit(TComponent* AOwner) : TEdit(AOwner) {
    // Nothing may be typed before the table is put into edit or insert state.
    SetReadOnly(true);
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataSource(station::TDataSource* source) {
    link_.SetDataSource(source);
    // Remembered so that a later StateChange can tell an open or close, which needs a rebind, from
    // a mere change of edit state.
    was_active_ = link_.Active();
    Rebind();
    FollowEditing();
}

void TDBEdit::SetDataField(std::string name) {
    data_field_ = std::move(name);
    Rebind();
}

void TDBEdit::Rebind() {
    station::TTable* table = link_.Active() ? link_.DataSet() : nullptr;
    field_ = table ? table->FindField(data_field_) : nullptr;
    // With no field found, the previous length limit stays as it was.
    if (field_) SetMaxLength(field_->Size());
    Fetch();
}

void TDBEdit::Fetch() {
    SetText(field_ ? field_->AsString() : std::string());
    // The text now matches the field, so WriteBack has nothing pending.
    SetModified(false);
}

void TDBEdit::FollowEditing() {
    SetReadOnly(!link_.Editing());
}

bool TDBEdit::EditCanModify() {
    // A table that may only be read is never asked to edit: the input just has no effect.
    station::TTable* table = link_.DataSet();
    if (!field_ || !table || !table->CanModify()) return false;
    return link_.Edit();
}

bool TDBEdit::CanModifyText() const {
    const station::TTable* table = link_.Active() ? link_.DataSet() : nullptr;
    return field_ && table && table->CanModify();
}

void TDBEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
    TEdit::KeyDown(key, shift);
    // A key the base handler zeroed has already been dealt with.
    if (key == 0) return;
    const bool ctrl_only = shift.Contains(ssCtrl) && !shift.Contains(ssShift);
    // These keys change the text without a typed character, so they must ask for an edit here;
    // with Ctrl+Shift held, V and X do not count.
    const bool starts_change = key == platform::VK_DELETE ||
                               (key == platform::VK_INSERT && shift.Contains(ssShift)) ||
                               (ctrl_only && (key == 'V' || key == 'X'));
    if (starts_change) EditCanModify();
}

void TDBEdit::KeyPress(char32_t& key) {
    TEdit::KeyPress(key);
    if (key == U'\x1b') {
        // Esc drops only the typing in this field; the record stays in its state.
        Fetch();
        SelectAll();
        key = 0;
        return;
    }
    // Backspace and printable characters, excluding 0x7F, ask the link to start an edit.
    if (key == U'\b' || (key >= 0x20 && key != 0x7F)) EditCanModify();
}

void TDBEdit::WriteBack() {
    if (!Modified() || !field_) return;
    try {
        field_->SetAsString(Text());
        // Cleared only once the field took the text, so a failed write stays pending.
        SetModified(false);
    } catch (...) {
        SelectAll();
        if (!Focused() && CanFocus()) SetFocus();
        // Rethrown so that whatever set off the write sees the failure.
        throw;
    }
}

void TDBEdit::DoEnter(FocusReason reason) {
    Fetch();
    TEdit::DoEnter(reason);
}

void TDBEdit::DoExit() {
    // An error here keeps the focus in the field, its text selected.
    WriteBack();
    // Fetched again so the text shows the value as the field now holds it.
    Fetch();
    TEdit::DoExit();
}

void TDBEdit::DataEvent(TDataEvent event, const station::DataEventInfo& info) {
    switch (event) {
        case TDataEvent::StateChange:
            if (link_.Active() != was_active_) {
                was_active_ = link_.Active();
                Rebind();
            }
            FollowEditing();
            break;
        case TDataEvent::RecordChange:
        case TDataEvent::DataSetChange:
        case TDataEvent::DataSetScroll:
            Fetch();
            break;
        case TDataEvent::FieldChange:
            // The null check keeps a notice without a field from matching while no field is bound.
            if (info.field && info.field == field_) Fetch();
            break;
        case TDataEvent::UpdateRecord:
            WriteBack();
            break;
        case TDataEvent::CheckBrowseMode:
            break;
    }
}

}  // namespace ui::data

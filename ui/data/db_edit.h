#pragma once

#include <string>

#include "ui/data/control_link.h"
#include "ui/edit.h"

namespace station {
class TField;
}

namespace ui::data {

// A one-line edit bound to one field of the table behind a data source. It shows the field of
// the current record, refuses changes unless the table edits or inserts a record, asks the data
// source for an automatic edit before the user's first change, and writes its text back into
// the field when it loses the focus or when the table collects pending input.
class TDBEdit : public TEdit {
  public:
    explicit TDBEdit(TComponent* AOwner);
    ~TDBEdit() override;

    station::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(station::TDataSource* source);
    const std::string& DataField() const { return data_field_; }
    void SetDataField(std::string name);
    // The bound field while the table is open, else null.
    station::TField* Field() const { return field_; }

  protected:
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    bool EditCanModify() override;
    // Changes are taken whenever the table may be modified: the first one starts an edit.
    bool CanModifyText() const override;
    void DoEnter(FocusReason reason) override;
    void DoExit() override;

    // implementation details follow
  private:
    // The table's notices.
    void DataEvent(station::TDataEvent event, const station::DataEventInfo& info);
    // Finds the field anew, takes its size as the length limit and shows its value.
    void Rebind();
    // Shows the field's value of the current record (empty while the table is closed); the
    // text is replaced only when it differs. Clears the modified mark.
    void Fetch();
    // Writes the text into the field when the user changed it; on an error the text is
    // selected and the focus comes back before the error goes on.
    void WriteBack();
    // Read-only unless the table is editing or inserting.
    void FollowEditing();

    ControlLink link_{[this](auto event, const auto& info) { DataEvent(event, info); }};
    std::string data_field_;
    station::TField* field_ = nullptr;
    bool was_active_ = false;
};

}  // namespace ui::data

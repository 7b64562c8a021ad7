#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace station {

class TTable;

// One field of the open table, as the bound controls see it: its name, size and place in the
// field list, and its value in the current record.
class TField {
  public:
    TField(TTable& table, size_t field_no, std::string name, int size);

    const std::string& FieldName() const { return name_; }
    // Width in characters.
    int Size() const { return size_; }
    // Caption for column titles: the field name.
    const std::string& DisplayLabel() const { return name_; }
    // Width in characters for display.
    int DisplayWidth() const { return size_; }
    bool Visible = true;

    // Place in the table's field list (which the grid may reorder); the file's order is FieldNo.
    int Index() const;
    void SetIndex(int index);
    // Position of the field in the file's record, from 0.
    size_t FieldNo() const { return field_no_; }
    TTable& DataSet() const { return table_; }

    // Value in the current record: null when the field is blank.
    std::optional<std::string> Value() const;
    bool IsNull() const { return !Value().has_value(); }
    // The value, or "" when the field is blank.
    std::string AsString() const;
    // Writes the current record's field (edit or insert state only). A text longer than the
    // field is cut to its width; a character the table's code page cannot hold is an error.
    void SetAsString(std::string_view text);

  private:
    TTable& table_;
    size_t field_no_;
    std::string name_;
    int size_;
};

}  // namespace station

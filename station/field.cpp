/*
 * Forwards every question about a field's place and value to the owning table, which it holds by
 * reference and which must therefore outlive it; the field itself keeps only its number, name and
 * size.
 */
#include "station/field.h"

#include "station/table.h"

namespace station {

TField::TField(TTable& table, size_t field_no, std::string name, int size)
    : table_(table), field_no_(field_no), name_(std::move(name)), size_(size) {}

int TField::Index() const {
    return table_.FieldIndex(*this);
}

void TField::SetIndex(int index) {
    table_.MoveField(*this, index);
}

std::optional<std::string> TField::Value() const {
    return table_.CurrentValue(field_no_);
}

std::string TField::AsString() const {
    // A blank field and a field holding an empty string both read as "".
    return Value().value_or(std::string());
}

void TField::SetAsString(std::string_view text) {
    table_.SetCurrentValue(*this, text);
}

}  // namespace station

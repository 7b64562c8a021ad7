#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_info.h"

namespace engine {

// The field layout a record image belongs to (shared by every record of one table).
struct RecordLayout {
    std::vector<FieldInfo> fields;
    uint16_t record_length = 1;  // deletion flag + the fields' widths
};

// The image of one record: its raw bytes in the table's code page (byte 0 is the deletion
// flag) and the layout to read them with. A value type: copies are independent.
class Record {
  public:
    Record() = default;
    // A record image of the given bytes; bytes.size() must equal layout->record_length.
    Record(std::shared_ptr<const RecordLayout> layout, std::string bytes);
    // A live record with every field blank.
    static Record blank(std::shared_ptr<const RecordLayout> layout);

    // The record as UTF-8 text: nullopt when the field is blank (spaces, or NUL bytes as some
    // writers leave them); otherwise the text with trailing blanks trimmed.
    std::optional<std::string> get(size_t field) const;

    // Stores UTF-8 text into a field. nullopt or "" makes the field blank. A text longer than
    // the field is cut to its width; returns true when it was cut. Throws EDBEngineError
    // (CharacterNotInCodePage, InvalidText) when a character that would be stored cannot be
    // held by code page 1250; the record is then unchanged.
    bool set(size_t field, const std::optional<std::string>& utf8);

    // The field's raw code-page bytes, exactly its width.
    std::string_view raw_field(size_t field) const;
    // Stores raw code-page bytes, blank-padded or cut to the width.
    void set_raw_field(size_t field, std::string_view bytes);

    // True when the deletion flag is set ('*').
    bool deleted() const { return !bytes_.empty() && bytes_[0] == '*'; }
    void set_deleted(bool deleted);

    // Replaces the whole image (deletion flag first), which must be as long as the record.
    void assign(std::string_view bytes);
    // The whole record image, deletion flag first.
    const std::string& bytes() const { return bytes_; }
    const std::vector<FieldInfo>& fields() const;
    const std::shared_ptr<const RecordLayout>& layout() const { return layout_; }

    // Equal when the bytes are equal (the layout is not compared).
    bool operator==(const Record& other) const { return bytes_ == other.bytes_; }

  private:
    std::shared_ptr<const RecordLayout> layout_;
    std::string bytes_;
};

}  // namespace engine

/*
 * Keeps one record as its raw code-page bytes plus a shared layout giving each field's offset,
 * width and type. get and set translate between UTF-8 and code page 1250 through cp1250: get trims
 * on the way out, and set pads through set_raw_field on the way in. Byte 0 is the deletion flag.
 */
#include "engine/record.h"

#include <cassert>

#include "base/utf8.h"

#include "engine/codepage1250.h"
#include "engine/engine_error.h"

namespace engine {

namespace {

// NUL counts as blank so that fields some writers fill with zero bytes read as blank, or lose
// those bytes when trimmed.
bool is_blank_byte(char c) {
    return c == ' ' || c == '\0';
}

// Character fields hold left-aligned text; numbers are right-aligned.
bool right_aligned(char type) {
    // set_raw_field pads N and F fields on the left, so "42" in a width-5 numeric field is stored
    // as "   42".
    return type == 'N' || type == 'F';
}

}  // namespace

Record::Record(std::shared_ptr<const RecordLayout> layout, std::string bytes)
    : layout_(std::move(layout)), bytes_(std::move(bytes)) {
    assert(layout_ && bytes_.size() == layout_->record_length);
}

Record Record::blank(std::shared_ptr<const RecordLayout> layout) {
    // Every byte is a space, byte 0 included, so the new record is live and every field reads as
    // nullopt.
    std::string bytes(layout->record_length, ' ');
    return Record(std::move(layout), std::move(bytes));
}

const std::vector<FieldInfo>& Record::fields() const {
    return layout_->fields;
}

std::string_view Record::raw_field(size_t field) const {
    const FieldInfo& info = layout_->fields.at(field);
    return std::string_view(bytes_).substr(info.offset, info.length);
}

std::optional<std::string> Record::get(size_t field) const {
    std::string_view raw = raw_field(field);
    size_t end = raw.size();
    while (end > 0 && is_blank_byte(raw[end - 1])) --end;
    size_t begin = 0;
    // Leading spaces are trimmed only outside character fields. A width-5 numeric "   42" reads
    // "42", while a character field holding "  ab " reads "  ab".
    if (layout_->fields[field].type != 'C')
        while (begin < end && raw[begin] == ' ') ++begin;
    if (begin == end) return std::nullopt;
    return cp1250::to_utf8(raw.substr(begin, end - begin));
}

bool Record::set(size_t field, const std::optional<std::string>& utf8) {
    const FieldInfo& info = layout_->fields.at(field);
    if (!utf8 || utf8->empty()) {
        set_raw_field(field, {});
        return false;
    }
    // Both throws come before set_raw_field, so a refused text leaves bytes_ as it was.
    cp1250::Encoded encoded = cp1250::from_utf8(*utf8, info.length);
    if (encoded.invalid_utf8) throw EDBEngineError(ErrorCode::InvalidText, {"Field: " + info.name});
    if (!encoded.unencodable.empty())
        throw EDBEngineError(
            ErrorCode::CharacterNotInCodePage,
            "Character not in the table's code page: '" + encoded.unencodable + "'.",
            {"Field: " + info.name});
    // Every character takes one byte in the field, so the text was cut when it has more
    // characters than the field has bytes.
    const bool cut = base::utf8::length(*utf8) > info.length;
    set_raw_field(field, encoded.bytes);
    return cut;
}

void Record::set_raw_field(size_t field, std::string_view bytes) {
    const FieldInfo& info = layout_->fields.at(field);
    // The text is cut before alignment, so the replace below stays inside the field's own bytes.
    if (bytes.size() > info.length) bytes = bytes.substr(0, info.length);
    std::string padded(info.length, ' ');
    if (right_aligned(info.type))
        padded.replace(info.length - bytes.size(), bytes.size(), bytes);
    else
        padded.replace(0, bytes.size(), bytes);
    bytes_.replace(info.offset, info.length, padded);
}

void Record::assign(std::string_view bytes) {
    assert(layout_ && bytes.size() == layout_->record_length);
    bytes_.assign(bytes);
}

void Record::set_deleted(bool deleted) {
    if (!bytes_.empty()) bytes_[0] = deleted ? '*' : ' ';
}

}  // namespace engine

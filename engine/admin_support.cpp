/*
 * Checks the field list of a new table, describes a tag and the index file name and header for it,
 * and reads records back in large chunks. checked_fields must run before new_tag, since new_tag
 * matches the upper-cased key field name exactly against field names that only checked_fields
 * upper-cases. Every failed check throws through bad.
 */
#include "engine/admin_support.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/ascii.h"
#include "engine/engine_error.h"
#include "engine/interrupt.h"

namespace engine::admin {

namespace {
[[noreturn]] void bad(const std::string& what) {
    // Errors carry InvalidArgument and an empty argument list; the message alone names the field.
    throw EDBEngineError(ErrorCode::InvalidArgument, what, std::vector<std::string>{});
}
}  // namespace

std::vector<FieldInfo> checked_fields(const std::vector<FieldInfo>& fields) {
    if (fields.empty()) bad("A table needs at least one field.");
    std::vector<FieldInfo> out;
    std::set<std::string> names;
    // Offsets start at 1, so byte 0 of each record stays before the first field: a C 10 field sits
    // at 1, the next field at 11.
    uint32_t offset = 1;
    // Taken by value so names and widths can be normalised without touching the caller's list.
    for (FieldInfo f : fields) {
        if (f.name.empty() || f.name.size() > 10)
            bad("Field name must have 1 to 10 characters: '" + f.name + "'.");
        for (char& c : f.name) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                bad("Field name may hold only letters, digits and '_': '" + f.name + "'.");
            // Upper-casing while checking makes the duplicate test case-blind: "call" and "CALL"
            // collide.
            c = base::ascii::to_upper(c);
        }
        // The loop lets digits and '_' through anywhere, so the first character is checked apart.
        if (!std::isalpha(static_cast<unsigned char>(f.name[0])))
            bad("Field name must start with a letter: '" + f.name + "'.");
        if (!names.insert(f.name).second) bad("Field name used twice: '" + f.name + "'.");
        switch (f.type) {
            case 'C':
                if (f.length == 0 || f.length > 254)
                    bad("Field " + f.name + ": width must be 1 to 254.");
                f.decimals = 0;
                break;
            case 'N':
            case 'F':
                // Decimals must stay below the width: width 5 allows 0 to 4 decimals.
                if (f.length == 0 || f.length > 20 || f.decimals >= f.length)
                    bad("Field " + f.name + ": width or decimals out of range.");
                break;
            case 'D':
                // D and L widths are forced, whatever length was given.
                f.length = 8, f.decimals = 0;
                break;
            case 'L':
                f.length = 1, f.decimals = 0;
                break;
            default:
                bad("Field " + f.name + ": type must be C, N, F, D or L.");
        }
        f.offset = static_cast<uint16_t>(offset);
        offset += f.length;
        // Checked after adding, in 32 bits, so the sum cannot wrap before the test.
        if (offset > 65535) bad("Records would be longer than 65535 bytes.");
        out.push_back(std::move(f));
    }
    return out;
}

mdx::TagBuild new_tag(const TagSpec& spec, const std::vector<FieldInfo>& fields,
                      uint8_t language_driver) {
    const std::string name = base::ascii::to_upper(spec.name);
    if (name.empty() || name.size() > 10) bad("Tag name must have 1 to 10 characters.");
    const std::string key_field = base::ascii::to_upper(spec.field);
    const FieldInfo* field = nullptr;
    // Only C fields pass below, so the key length is the field's width.
    for (const auto& f : fields) {
        if (f.name == key_field) field = &f;
    }
    if (!field) bad("Key field not found: '" + spec.field + "'.");
    if (field->type != 'C') bad("Key field must be a character field: '" + field->name + "'.");
    if (field->length > mdx::kMaxKeyLength) bad("Key field is too wide: '" + field->name + "'.");

    mdx::TagBuild tag;
    tag.entry.name = name;
    tag.entry.key_format = 0x10;
    tag.entry.key_type = 'C';
    // The unique flag is or-ed onto the same format byte the directory entry carries.
    tag.header.key_format = static_cast<uint8_t>(0x10 | (spec.unique ? 0x40 : 0));
    tag.header.key_type = 'C';
    tag.header.language_driver = language_driver;
    tag.header.key_length = field->length;
    tag.header.item_length = mdx::item_length_for(field->length);
    tag.header.max_keys =
        mdx::max_keys_for(size_t{mdx::kBlockPages} * mdx::kPageSize, tag.header.item_length);
    tag.header.change_counter = 1;
    tag.header.unique = spec.unique;
    tag.header.expression = field->name;
    return tag;
}

std::filesystem::path new_index_path(const std::filesystem::path& table) {
    // Only the stem is upper-cased and the folder kept: dir/sp.dbf gives dir/SP.MDX.
    return table.parent_path() / (base::ascii::to_upper(table.stem().string()) + ".MDX");
}

mdx::FileHeader new_index_header(uint8_t language_driver) {
    mdx::FileHeader h;
    h.language_driver = language_driver;
    return h;
}

void for_each_record(const File& file, const DbfHeader& header, uint32_t count,
                     const std::function<void(uint32_t, std::string_view)>& visit) {
    // About 1 MiB of records per read, at least one: record length 100 gives 10485 records.
    const uint32_t per_chunk = std::max<uint32_t>(1, (1u << 20) / header.record_length);
    std::string chunk;
    for (uint32_t first = 1; first <= count; first += per_chunk) {
        poll_interrupt();
        // The last chunk is shorter: count 25000 reads 10485, 10485, then 4030.
        const uint32_t n = std::min(per_chunk, count - first + 1);
        chunk.resize(size_t{n} * header.record_length);
        const size_t got = file.read_at(header.record_offset(first), chunk.data(), chunk.size());
        // A short read visits only whole records; a trailing partial record is dropped.
        const uint32_t whole = static_cast<uint32_t>(got / header.record_length);
        for (uint32_t i = 0; i < whole; ++i)
            visit(first + i, std::string_view(chunk).substr(size_t{i} * header.record_length,
                                                            header.record_length));
        // A file holding fewer records than count ends the scan here.
        if (whole < n) return;
    }
}

}  // namespace engine::admin

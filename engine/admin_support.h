#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbf_header.h"
#include "engine/field_info.h"
#include "engine/file_io.h"
#include "engine/mdx_builder.h"
#include "engine/table_admin.h"

// Helpers shared by the table tools (create, bulk load, check, reindex).
namespace engine::admin {

// Checks field definitions for a new table and returns them with upper-case names and
// offsets; throws EDBEngineError (InvalidArgument) naming the offending field.
std::vector<FieldInfo> checked_fields(const std::vector<FieldInfo>& fields);

// A new tag on `field` (which must be a character field of `fields`).
mdx::TagBuild new_tag(const TagSpec& spec, const std::vector<FieldInfo>& fields,
                      uint8_t language_driver);

// The name a new production index gets beside `table`: <BASENAME>.MDX.
std::filesystem::path new_index_path(const std::filesystem::path& table);

// A new index file header (1024-byte blocks) for a table with this language driver.
mdx::FileHeader new_index_header(uint8_t language_driver);

// Calls `visit(recno, record bytes)` for records 1..count, reading many records at a time.
void for_each_record(const File& file, const DbfHeader& header, uint32_t count,
                     const std::function<void(uint32_t, std::string_view)>& visit);

}  // namespace engine::admin

/*
 * Builds the engine's error messages. Each constructor turns a description and context lines into
 * a deduplicated list of lines, which engine_error_message joins with newlines into the exception
 * text. The public constructors all end in the private one, which expects lines that are already
 * deduplicated. kDescriptions supplies each code's default first line.
 */
#include "engine/engine_error.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

// Keeps the first occurrence of each nonempty line, in order, splitting texts that hold newlines
// first. For example, the texts A-newline-B and then B yield just A and B.
std::vector<std::string> unique_lines(std::vector<std::string> lines) {
    std::vector<std::string> out;
    for (auto& line : lines) {
        // A text that itself holds several lines counts line by line.
        size_t start = 0;
        // Using <= lets an empty text, or one ending in a newline, take a final pass over an empty
        // part, which is dropped.
        while (start <= line.size()) {
            size_t end = line.find('\n', start);
            if (end == std::string::npos) end = line.size();
            std::string part = line.substr(start, end - start);
            if (!part.empty() && std::find(out.begin(), out.end(), part) == out.end())
                out.push_back(std::move(part));
            start = end + 1;
        }
    }
    return out;
}

// Puts the description before the context lines; an empty description, as for None, is later
// dropped by unique_lines.
std::vector<std::string> joined(std::string description, std::vector<std::string> context) {
    context.insert(context.begin(), std::move(description));
    return context;
}

struct CodeText {
    ErrorCode code;
    std::string_view text;
};

// One text per code; the throw sites name the code only.
constexpr CodeText kDescriptions[] = {
    {ErrorCode::ReadError, "Cannot read the file."},
    {ErrorCode::WriteError, "Cannot write the file."},
    {ErrorCode::TableFull, "The table is full."},
    {ErrorCode::HeaderCorrupt, "Corrupt table/index header."},
    {ErrorCode::IndexCorrupt, "Index is corrupt."},
    {ErrorCode::RecordCorrupt, "Record is corrupt."},
    {ErrorCode::RecordNotFound, "Record not found."},
    {ErrorCode::TableNotFound, "Table does not exist."},
    {ErrorCode::FolderNotFound, "Directory does not exist."},
    {ErrorCode::IndexNotFound, "Index does not exist."},
    {ErrorCode::FieldNotFound, "Field not found."},
    {ErrorCode::KeyViolation, "Key violation."},
    {ErrorCode::RecordLocked, "Record locked by another user."},
    {ErrorCode::TableLocked, "Table locked by another user."},
    {ErrorCode::IndexLocked, "Index locked by another user."},
    {ErrorCode::LockFailed, "Cannot lock."},
    {ErrorCode::ReadOnlyTable, "Table is read only."},
    {ErrorCode::AccessDenied, "Permission denied."},
    {ErrorCode::TableExists, "Table already exists."},
    {ErrorCode::IndexExists, "Index file already exists."},
    {ErrorCode::FileExists, "File already exists."},
    {ErrorCode::TableReplaced, "The table was replaced by another program."},
    {ErrorCode::RecordDeleted, "Record was deleted by another user."},
    {ErrorCode::NotSupported, "Not supported."},
    {ErrorCode::LanguageDriverUnknown, "The table's language driver is not supported."},
    {ErrorCode::CharacterNotInCodePage, "Character not in the table's code page."},
    {ErrorCode::InvalidText, "Text is not valid UTF-8."},
    {ErrorCode::InvalidArgument, "Invalid argument."},
    {ErrorCode::Interrupted, "Operation interrupted."},
    {ErrorCode::RecordSizeMismatch, "Record does not fit the table."},
    {ErrorCode::InvalidDate, "Invalid date."},
    {ErrorCode::BatchAlreadyOpen, "A write batch is already open."},
};

}  // namespace

// This is a linear search over the table, and a code without an entry, None included, gets an
// empty view.
std::string_view description_of(ErrorCode code) {
    for (const CodeText& entry : kDescriptions)
        if (entry.code == code) return entry.text;
    return {};
}

std::string engine_error_message(ErrorCode code, const std::vector<std::string>& lines) {
    // With no lines, the message falls back to the code in hex, so ReadError (0x2101) reads "BDE
    // error $2101".
    if (lines.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "BDE error $%.4X", static_cast<unsigned>(code));
        return text;
    }
    std::string message;
    for (const auto& line : lines) {
        // Newlines go only between lines, so the message never ends with one.
        if (!message.empty()) message += '\n';
        message += line;
    }
    return message;
}

// The code's default description becomes the first line, ahead of the context.
EDBEngineError::EDBEngineError(ErrorCode code, std::vector<std::string> context)
    : EDBEngineError(code, std::string(description_of(code)), std::move(context)) {}

// The lines are taken as given, with no description prepended, but they are still split and
// deduplicated.
EDBEngineError EDBEngineError::with_lines(ErrorCode code, std::vector<std::string> lines) {
    return EDBEngineError(code, unique_lines(std::move(lines)), 0);
}

EDBEngineError::EDBEngineError(ErrorCode code, std::string description,
                               std::vector<std::string> context)
    : EDBEngineError(code, unique_lines(joined(std::move(description), std::move(context))), 0) {}

// The unused int only tells this overload apart from the public one that takes a code and a
// vector; callers must pass lines that are already deduplicated.
EDBEngineError::EDBEngineError(ErrorCode code, std::vector<std::string> unique, int)
    : base::Exception(engine_error_message(code, unique)), code_(code), lines_(std::move(unique)) {}

std::string file_context(const std::filesystem::path& path) {
    // The path is made absolute and normalized, so different relative spellings of one file give
    // the same line and are merged by the deduplication.
    return "File: " + std::filesystem::absolute(path).lexically_normal().string();
}

std::string table_context(const std::filesystem::path& path) {
    return "Table: " + std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace engine

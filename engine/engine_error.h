#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"

namespace engine {

// Numeric codes of engine errors. The high byte is the category, the low byte the error; the
// values are the engine's own and only need to stay stable.
enum class ErrorCode : uint16_t {
    None = 0,
    // I/O (0x21xx)
    ReadError = 0x2101,
    WriteError = 0x2102,
    // Corrupt data (0x22xx)
    HeaderCorrupt = 0x2202,
    IndexCorrupt = 0x2203,
    RecordCorrupt = 0x2204,
    // Missing things (0x27xx)
    RecordNotFound = 0x2701,
    TableNotFound = 0x2729,
    FolderNotFound = 0x272A,
    IndexNotFound = 0x270D,
    FieldNotFound = 0x2717,
    // Integrity (0x26xx)
    KeyViolation = 0x2601,
    // Locks (0x28xx)
    RecordLocked = 0x2801,
    TableLocked = 0x2802,
    IndexLocked = 0x2803,
    LockFailed = 0x2804,
    // Access and capabilities (0x29xx, 0x3Exx)
    ReadOnlyTable = 0x2910,
    AccessDenied = 0x2911,
    TableExists = 0x2912,
    RecordDeleted = 0x2913,
    NotSupported = 0x3E01,
    LanguageDriverUnknown = 0x3E02,
    CharacterNotInCodePage = 0x3E03,
    InvalidText = 0x3E04,
    InvalidArgument = 0x3E05,
    Interrupted = 0x3E06,
};

// An error raised by the engine. Its message is made of the engine's texts, one per line:
// the description first, then context lines such as "File: /abs/path". Each text appears once
// and the last line has no line break after it. An error without any text reads
// "BDE error $XXXX" with the code in four upper-case hex digits.
class EDBEngineError : public base::Exception {
  public:
    EDBEngineError(ErrorCode code, std::vector<std::string> lines);
    EDBEngineError(ErrorCode code, std::string description, std::vector<std::string> context);

    const char* class_name() const noexcept override { return "EDBEngineError"; }

    ErrorCode code() const noexcept { return code_; }
    // The texts the message is made of, in order, without duplicates.
    const std::vector<std::string>& lines() const noexcept { return lines_; }

  private:
    EDBEngineError(ErrorCode code, std::vector<std::string> unique_lines, int);

    ErrorCode code_;
    std::vector<std::string> lines_;
};

// Builds the message as described for EDBEngineError (exposed for the tests and for tools
// that print errors on one line).
std::string engine_error_message(ErrorCode code, const std::vector<std::string>& lines);

// Context line naming a file: "File: <absolute path>".
std::string file_context(const std::filesystem::path& path);
// Context line naming a table: "Table: <absolute path>".
std::string table_context(const std::filesystem::path& path);

}  // namespace engine

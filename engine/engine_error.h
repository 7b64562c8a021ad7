#pragma once

#include <cstdint>
#include <filesystem>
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
    RecordSizeMismatch = 0x3E07,
    InvalidDate = 0x3E08,
    BatchAlreadyOpen = 0x3E09,
    TableFull = 0x2103,
    IndexExists = 0x2914,
    FileExists = 0x2915,
    TableReplaced = 0x2916,
};

// The engine's description of errors with `code`: the first line of their messages, unless a
// throw site has a more precise one. Empty for None.
std::string_view description_of(ErrorCode code);

// An error raised by the engine. Its message is made of the engine's texts, one per line:
// the description first, then context lines such as "File: /abs/path". Each text appears once
// and the last line has no line break after it. An error without any text reads
// "BDE error $XXXX" with the code in four upper-case hex digits.
class EDBEngineError : public base::Exception {
  public:
    // The code's own description, then `context`.
    explicit EDBEngineError(ErrorCode code, std::vector<std::string> context = {});
    // A description of the throw site's own where the code's says too little (a system error's
    // text, a count), then `context`.
    EDBEngineError(ErrorCode code, std::string description, std::vector<std::string> context);
    // An error made of exactly these lines: another error's lines with more added, say.
    static EDBEngineError with_lines(ErrorCode code, std::vector<std::string> lines);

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

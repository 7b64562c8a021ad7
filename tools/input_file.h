#pragma once

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "engine/file_io.h"

namespace tools {

// The file a command reads its input from: "-" is standard input, whatever it is; any other
// name must lead to a regular file, opened the way the engine opens table files (a link another
// user planted in a shared folder is not followed). A pipe, a device or a folder is refused
// before it is opened, with a message that says so: opening a pipe nobody writes would wait
// for ever, and a device may do anything when opened.
class InputFile {
  public:
    // Throws std::runtime_error ("cannot read NAME: ...") when the name cannot be read.
    explicit InputFile(const std::string& name);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    std::istream& stream() { return *stream_; }
    // The name to show in messages: the file's, or "(standard input)".
    const std::string& name() const { return name_; }

  private:
    class Buffer;
    engine::File file_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::istream> own_stream_;
    std::istream* stream_ = nullptr;
    std::string name_;
};

}  // namespace tools

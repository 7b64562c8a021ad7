/*
 * Opens a command's input: standard input for "-", otherwise a file opened read-only through the
 * engine and read through a buffer that fetches 64 KiB blocks at increasing offsets. A failed open
 * becomes a message that explains folders, other non-regular files and refused links.
 */
#include "tools/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "engine/path_lookup.h"

namespace tools {

// Reads the open file from its start, a block at a time.
class InputFile::Buffer : public std::streambuf {
  public:
    explicit Buffer(const engine::File& file) : file_(file) {}

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        // The offset moves on only by what was read, and a read of zero bytes is taken as the end
        // of the file.
        const size_t got = file_.read_at(offset_, block_, sizeof block_);
        if (got == 0) return traits_type::eof();
        offset_ += got;
        setg(block_, block_, block_ + got);
        return traits_type::to_int_type(*gptr());
    }

  private:
    const engine::File& file_;
    uint64_t offset_ = 0;
    char block_[64 * 1024];
};

InputFile::InputFile(const std::string& name) : name_(name) {
    if (name == "-") {
        name_ = "(standard input)";
        stream_ = &std::cin;
        return;
    }
    if (!file_.try_open(name, engine::File::Mode::ReadOnly)) {
        const int err = errno;
        std::string why = std::strerror(err);
        struct stat st {};
        // EISDIR is told apart with stat: a folder, or some other file that is not regular and was
        // refused by the open.
        if (err == EISDIR && ::stat(name.c_str(), &st) == 0)
            why = S_ISDIR(st.st_mode) ? "it is a folder"
                                      : "it is not a regular file (a pipe or a device); to read "
                                        "a stream, give - and send it to standard input";
        else if (err == EACCES && engine::last_refused_link())
            why = "it is reached through a link another user made in a folder others may write";
        throw std::runtime_error("cannot read " + name + ": " + why);
    }
    // The buffer refers to file_, a member, so the stream stays usable as long as this object
    // lives.
    buffer_ = std::make_unique<Buffer>(file_);
    own_stream_ = std::make_unique<std::istream>(buffer_.get());
    stream_ = own_stream_.get();
}

InputFile::~InputFile() = default;

}  // namespace tools

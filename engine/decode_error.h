#pragma once

#include <string>
#include <variant>

namespace engine {

// Why bytes read from a file could not be decoded: one English sentence. Decoders return it
// beside their result; the caller turns it into an engine error naming the file.
struct DecodeError {
    std::string reason;
};

template <typename T>
using Decoded = std::variant<T, DecodeError>;

}  // namespace engine

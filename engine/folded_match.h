#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/codepage1250.h"
#include "engine/key_compare.h"

namespace engine {

// Tells whether a fixed-width field value equals a search text, ignoring letter case by code
// page 1250's rules. Both compare blank-padded to the width, NULs counting as blanks. Inline and
// free of indirection, because a search runs it over every key of the index.
class FoldedMatch {
  public:
    // `text` is code-page bytes, at most `width` (at most 255) of them.
    FoldedMatch(std::string_view text, size_t width) : width_(width) {
        for (int b = 0; b < 256; ++b) fold_[b] = cp1250::fold_table[key_byte(static_cast<char>(b))];
        target_.fill(fold_[' ']);
        for (size_t i = 0; i < text.size() && i < width; ++i)
            target_[i] = fold_[static_cast<uint8_t>(text[i])];
    }

    // `value` points at `width` bytes.
    bool operator()(const char* value) const {
        const auto* v = reinterpret_cast<const uint8_t*>(value);
        if (fold_[v[0]] != target_[0]) return false;  // most keys differ at once
        for (size_t i = 1; i < width_; ++i)
            if (fold_[v[i]] != target_[i]) return false;
        return true;
    }

  private:
    size_t width_;
    std::array<uint8_t, 256> fold_{};
    std::array<uint8_t, 256> target_{};
};

}  // namespace engine

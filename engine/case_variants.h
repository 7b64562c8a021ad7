#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The keys that equal a search text ignoring letter case, in key order. Keys compare as
// code-page bytes (NUL as blank) and the case-insensitive match folds each byte by the code
// page, so at every position only the few bytes that fold to the text's byte can stand: one
// for a digit or a blank, the two forms of a letter. A search seeks these keys in the tag
// instead of reading every key, and skips straight past the ones the tag does not hold.
class CaseVariants {
  public:
    // `text` is code-page bytes, at most `width` of them; past its end the key is blank.
    CaseVariants(std::string_view text, size_t width);

    size_t width() const { return choices_.size(); }
    // Whether `key` (at least width() bytes) equals the text ignoring case: what FoldedMatch
    // tells, by the same fold.
    bool matches(std::string_view key) const;
    // The smallest key that matches, in key order; nothing when no key can.
    std::optional<std::string> first() const;
    // The smallest matching key greater than `key` in key order (compared as an index compares
    // keys: NULs as blanks); nothing when none is.
    std::optional<std::string> next_after(std::string_view key) const;
    // How many keys match (saturating at SIZE_MAX).
    size_t count() const;

  private:
    // The key bytes (never NUL: a NUL compares as a blank) that may stand at each position,
    // ascending.
    std::vector<std::vector<uint8_t>> choices_;
};

}  // namespace engine

#include "engine/case_variants.h"

#include <algorithm>
#include <limits>

#include "engine/codepage1250.h"
#include "engine/key_compare.h"

namespace engine {

namespace {

// Every key byte, grouped by what it folds to: the bytes of one group are the forms of one
// character. Built from the fold table itself, so a byte the table folds onto another letter's
// form is found whatever the table says.
const std::array<std::vector<uint8_t>, 256>& bytes_folding_to() {
    static const auto groups = [] {
        std::array<std::vector<uint8_t>, 256> out;
        for (int b = 1; b < 256; ++b) out[cp1250::fold_table[b]].push_back(static_cast<uint8_t>(b));
        return out;
    }();
    return groups;
}

}  // namespace

CaseVariants::CaseVariants(std::string_view text, size_t width) : choices_(width) {
    const auto& groups = bytes_folding_to();
    for (size_t i = 0; i < width; ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        choices_[i] = groups[cp1250::fold_table[key_byte(c)]];
    }
}

bool CaseVariants::matches(std::string_view key) const {
    for (size_t i = 0; i < choices_.size(); ++i) {
        const uint8_t b = key_byte(i < key.size() ? key[i] : ' ');
        if (!std::binary_search(choices_[i].begin(), choices_[i].end(), b)) return false;
    }
    return true;
}

std::optional<std::string> CaseVariants::first() const {
    std::string out(choices_.size(), ' ');
    for (size_t i = 0; i < choices_.size(); ++i) {
        if (choices_[i].empty()) return std::nullopt;
        out[i] = static_cast<char>(choices_[i].front());
    }
    return out;
}

std::optional<std::string> CaseVariants::next_after(std::string_view key) const {
    const size_t width = choices_.size();
    std::string out(width, ' ');
    for (size_t i = 0; i < width; ++i)
        out[i] = static_cast<char>(key_byte(i < key.size() ? key[i] : ' '));
    // The longest beginning of the key that a matching key can share.
    size_t shared = 0;
    while (shared < width && std::binary_search(choices_[shared].begin(), choices_[shared].end(),
                                                static_cast<uint8_t>(out[shared])))
        ++shared;
    // The last position, within that beginning or just after it, that can take a greater byte;
    // the positions after it take their smallest.
    for (size_t j = std::min(shared + 1, width); j-- > 0;) {
        const auto& choice = choices_[j];
        const auto above =
            std::upper_bound(choice.begin(), choice.end(), static_cast<uint8_t>(out[j]));
        if (above == choice.end()) continue;
        out[j] = static_cast<char>(*above);
        for (size_t k = j + 1; k < width; ++k) {
            if (choices_[k].empty()) return std::nullopt;
            out[k] = static_cast<char>(choices_[k].front());
        }
        return out;
    }
    return std::nullopt;
}

size_t CaseVariants::count() const {
    size_t n = 1;
    for (const auto& choice : choices_) {
        if (choice.empty()) return 0;
        if (n > std::numeric_limits<size_t>::max() / choice.size())
            return std::numeric_limits<size_t>::max();
        n *= choice.size();
    }
    return n;
}

}  // namespace engine

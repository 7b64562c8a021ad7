// The case-insensitive search of a tag's own key field, by seeking the keys that can match.
//
// A key equals the text ignoring case only when each of its bytes is one of the forms of the
// text's character at that place (CaseVariants). Those keys are sought in key order: a seek
// lands on the first entry not less than the smallest key that can still match; an entry that
// matches and stands for a live record is the answer (the first in tag order, as a scan of
// every key finds it); an entry that matches but is dead (deleted record, past the count, a
// record that no longer holds the key) is stepped over; any other entry sends the search on to
// the smallest matching key after it. Every seek passes at least one matching key and lands on
// a later entry than the one before, so a search costs a few descents of the tree however large
// the table is: 2^k for k letters at most, and usually far fewer, as most forms are not there.

#include "engine/case_variants.h"
#include "engine/key_compare.h"
#include "engine/mdx_tag.h"
#include "engine/table_core.h"

namespace engine::detail {

namespace {

// Beyond this many seeks the scan of every key is cheaper (only a wide key field with a long
// text of letters gets near it; a callsign of 11 letters needs at most 2048).
constexpr size_t kMaxSeeks = 4096;

}  // namespace

TableCore::VariantSearch TableCore::seek_case_variants(const TagHandle& tag,
                                                       std::string_view text) {
    const CaseVariants variants(text, tag.key_length);
    std::optional<std::string> probe = variants.first();
    if (!probe) return {true, std::nullopt};

    mdx::TreeWalker walker(*mdx_, tag.slot);
    std::string previous;  // the last key seen, to tell a tree out of order
    size_t seeks = 0;
    bool found_entry = walker.seek(*probe, 0);
    while (found_entry) {
        const std::string_view key = walker.key();
        // The walk must only go forward; a tree that does not is left to the scan, which
        // reads the leaves as they lie.
        if (compare_keys(key, previous.empty() ? *probe : previous) < 0) return {};
        if (variants.matches(key)) {
            if (entry_valid(tag, walker.recno(), key))
                return {true, Entry{std::string(key), walker.recno()}};
            previous.assign(key);
            found_entry = walker.next();
            continue;
        }
        probe = variants.next_after(key);
        if (!probe) return {true, std::nullopt};
        if (++seeks > kMaxSeeks) return {};
        previous.clear();
        found_entry = walker.seek(*probe, 0);
    }
    return {true, std::nullopt};
}

}  // namespace engine::detail

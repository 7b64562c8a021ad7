#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_io.h"

namespace engine {

// Sorts index entries (key, record number) into entry order in bounded memory, so that building
// or checking the index of a table takes the same memory for ten million records as for ten
// thousand. Entries are held side by side until the budget is reached; then they are sorted and
// written out as a run to a temporary file beside `beside` (made as the engine makes every new
// file: exclusively, under a name of its own, removed when done). Reading merges the runs.
class EntrySorter {
  public:
    // Memory for entries held at once (the item bytes and a position each).
    static constexpr size_t kDefaultMemory = size_t{48} << 20;

    EntrySorter(std::filesystem::path beside, size_t key_length,
                size_t memory_bytes = kDefaultMemory);
    EntrySorter(EntrySorter&&) noexcept;
    EntrySorter& operator=(EntrySorter&&) noexcept;
    ~EntrySorter();

    // `key` is exactly key_length bytes as the index holds it (blank-padded, no NULs), so that
    // its bytes compare as keys do.
    void add(std::string_view key, uint32_t recno);
    uint64_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t key_length() const { return key_length_; }

    // Visits every entry in (key, record number) order. May be called again; add() after it
    // is not allowed.
    using Visit = std::function<void(std::string_view key, uint32_t recno)>;
    void for_each(const Visit& visit);

  private:
    struct Run {
        uint64_t offset = 0;  // in the spill file
        uint64_t items = 0;
    };
    void sort_held();
    void spill();

    std::filesystem::path beside_;
    size_t key_length_;
    size_t item_length_;  // the key, then the record number most significant byte first
    size_t max_held_;
    std::string held_;             // entries not yet written out
    std::vector<uint32_t> order_;  // held entries in entry order, once sorted
    bool held_sorted_ = false;
    std::unique_ptr<TemporaryFile> spill_;
    uint64_t spill_end_ = 0;
    std::vector<Run> runs_;
    uint64_t count_ = 0;
};

}  // namespace engine

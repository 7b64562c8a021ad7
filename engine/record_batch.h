#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/record.h"

namespace engine {

// Records of one table laid end to end, for writing many at once (Table::append_all). A value
// type; its memory is the records' bytes and nothing more.
class RecordBatch {
  public:
    explicit RecordBatch(std::shared_ptr<const RecordLayout> layout);

    // Adds a copy of the record, which must have the batch's layout (InvalidArgument otherwise).
    void add(const Record& record);
    void clear() { bytes_.clear(); }
    // Makes room for this many records at once, so that a batch filled to a known size never
    // holds its records twice while it grows.
    void reserve(size_t records) { bytes_.reserve(records * layout_->record_length); }

    size_t size() const { return bytes_.size() / layout_->record_length; }
    bool empty() const { return bytes_.empty(); }
    // Bytes the records take.
    size_t byte_size() const { return bytes_.size(); }
    // Record i's image (deletion flag first).
    std::string_view record(size_t i) const {
        return std::string_view(bytes_).substr(i * layout_->record_length, layout_->record_length);
    }
    const std::shared_ptr<const RecordLayout>& layout() const { return layout_; }

  private:
    std::shared_ptr<const RecordLayout> layout_;
    std::string bytes_;
};

}  // namespace engine

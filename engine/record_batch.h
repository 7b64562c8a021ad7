#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record.h"

namespace engine {

// Records of one table side by side, for writing many at once (Table::append_all). A value
// type; its memory is the records' bytes and nothing more. The records lie in blocks of about
// 1 MiB, so that a large batch never moves (and for a moment holds twice) what it holds as it
// grows.
class RecordBatch {
  public:
    explicit RecordBatch(std::shared_ptr<const RecordLayout> layout);

    // Adds a copy of the record, which must have the batch's layout (InvalidArgument otherwise).
    void add(const Record& record);
    void clear() {
        blocks_.clear();
        count_ = 0;
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Bytes the records take.
    size_t byte_size() const { return count_ * layout_->record_length; }
    // Record i's image (deletion flag first).
    std::string_view record(size_t i) const {
        const size_t length = layout_->record_length;
        return std::string_view(blocks_[i / per_block_]).substr(i % per_block_ * length, length);
    }
    const std::shared_ptr<const RecordLayout>& layout() const { return layout_; }

  private:
    std::shared_ptr<const RecordLayout> layout_;
    size_t per_block_;  // records in each block but the last
    std::vector<std::string> blocks_;
    size_t count_ = 0;
};

}  // namespace engine

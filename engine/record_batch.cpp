/*
 * Appends copies of record images into strings of about 1 MiB each, so record(i) finds them in
 * block i / per_block_ at offset (i % per_block_) times the record length.
 */
#include "engine/record_batch.h"

#include <algorithm>

#include "engine/engine_error.h"

namespace engine {

namespace {
constexpr size_t kBlockBytes = size_t{1} << 20;
}  // namespace

RecordBatch::RecordBatch(std::shared_ptr<const RecordLayout> layout)
    : layout_(std::move(layout)),
      per_block_(std::max<size_t>(1, kBlockBytes / layout_->record_length)) {}

void RecordBatch::add(const Record& record) {
    if (record.bytes().size() != layout_->record_length ||
        (record.layout() != layout_ && record.fields() != layout_->fields))
        throw EDBEngineError(ErrorCode::InvalidArgument, "Record does not fit the table.",
                             std::vector<std::string>{});
    if (blocks_.empty() || blocks_.back().size() == per_block_ * layout_->record_length) {
        blocks_.emplace_back();
        blocks_.back().reserve(per_block_ * layout_->record_length);
    }
    blocks_.back() += record.bytes();
    ++count_;
}

}  // namespace engine

#include "engine/record_batch.h"

#include "engine/engine_error.h"

namespace engine {

RecordBatch::RecordBatch(std::shared_ptr<const RecordLayout> layout) : layout_(std::move(layout)) {}

void RecordBatch::add(const Record& record) {
    if (record.bytes().size() != layout_->record_length ||
        (record.layout() != layout_ && record.fields() != layout_->fields))
        throw EDBEngineError(ErrorCode::InvalidArgument, "Record does not fit the table.",
                             std::vector<std::string>{});
    bytes_ += record.bytes();
}

}  // namespace engine

/*
 * Table is a handle that forwards each call to its TableCore. Because the header only
 * forward-declares TableCore, the special members are defined here, where it is complete.
 * ReadScope and WriteBatch pair begin_read_scope with end_read_scope, and begin_batch with
 * end_batch, around their lifetimes. They hold a raw pointer to the core rather than to the Table.
 */
#include "engine/table.h"

#include "engine/table_core.h"

namespace engine {

Table::Table(std::unique_ptr<detail::TableCore> core) : core_(std::move(core)) {}
// Moves hand over the unique_ptr, and the TableCore itself stays where it is.
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
// Closing the files releases every lock this handle holds.
Table::~Table() = default;

Table Table::open(const std::filesystem::path& path) {
    return Table(detail::TableCore::open(path));
}

Table Table::open_for_backup(const std::filesystem::path& path) {
    return Table(detail::TableCore::open(path, detail::OpenMode::Backup));
}

bool Table::read_only() const {
    return core_->read_only();
}
std::optional<std::string> Table::read_only_reason() const {
    return core_->read_only_reason();
}
const std::filesystem::path& Table::path() const {
    return core_->path();
}
const std::optional<std::filesystem::path>& Table::index_path() const {
    return core_->index_path();
}
const std::vector<FieldInfo>& Table::fields() const {
    return core_->layout()->fields;
}
std::optional<size_t> Table::field_index(std::string_view name) const {
    return core_->field_index(name);
}
std::optional<TagHandle> Table::find_tag(std::string_view name) const {
    return core_->find_tag(name);
}
std::vector<TagHandle> Table::tags() const {
    return core_->tags();
}
uint32_t Table::record_count() const {
    return core_->record_count();
}
uint32_t Table::counted_records_missing() {
    const auto records = core_->records();
    // Subtraction happens only when the header counts more. Counted 100 with 97 in the file gives
    // 3; counted 97 with 100 gives 0 instead of an unsigned wrap.
    const uint32_t counted = records.stored_count(), in_file = records.records_in_file();
    return counted > in_file ? counted - in_file : 0;
}
uint32_t Table::records_past_count() {
    return core_->records_past_count();
}
WriteState Table::write_state() {
    return write_state_of(*core_);
}
Record Table::read(uint32_t recno) {
    return core_->read(recno);
}
Record Table::read_live(uint32_t recno) {
    return core_->read_live(recno);
}
Record Table::blank_record() const {
    // Shares the core's layout pointer, which lets RecordBatch::add accept the record by pointer
    // identity without comparing fields.
    return Record::blank(core_->layout());
}
std::string Table::key_of(const TagHandle& tag, const Record& record) const {
    return core_->key_of(tag, record);
}
IndexCursor Table::cursor(const TagHandle& tag) {
    return IndexCursor(*core_, tag);
}
std::optional<Entry> Table::locate_case_insensitive(const TagHandle& tag, size_t field,
                                                    std::string_view utf8_text) {
    return core_->locate_case_insensitive(tag, field, utf8_text);
}
std::optional<Entry> Table::scan_case_insensitive(const TagHandle& tag, size_t field,
                                                  std::string_view utf8_text) {
    return core_->scan_case_insensitive(tag, field, utf8_text);
}
uint32_t Table::scan_tag(const TagHandle& tag, const RecordVisit& visit) {
    return core_->scan_tag(tag, visit);
}
uint32_t Table::scan_records(const RecordVisit& visit) {
    return core_->scan_records(visit);
}
uint32_t Table::append(const Record& record) {
    return core_->append(record);
}
void Table::append_all(const RecordBatch& records, std::vector<uint32_t>& recnos) {
    core_->append_all(records, recnos);
}
void Table::update(uint32_t recno, const Record& before, const Record& after) {
    core_->update(recno, before, after);
}
bool Table::remove(uint32_t recno) {
    return core_->remove(recno);
}
void Table::lock_record(uint32_t recno) {
    core_->lock_record(recno);
}
void Table::unlock_record(uint32_t recno) {
    core_->unlock_record(recno);
}
bool Table::holds_lock(uint32_t recno) const {
    return core_->holds_lock(recno);
}
void Table::refresh() {
    core_->refresh();
}
std::vector<std::string> Table::take_notes() {
    return core_->take_notes();
}

// Since core_ is the core's address, a ReadScope stays valid when its Table is moved, but not when
// the Table is destroyed.
Table::ReadScope::ReadScope(Table& table) : core_(table.core_.get()) {
    core_->begin_read_scope();
}

Table::ReadScope::~ReadScope() {
    core_->end_read_scope();
}

// When begin_batch throws, construction fails and the destructor never runs, so end_batch is not
// called for a batch that never began.
Table::WriteBatch::WriteBatch(Table& table) : core_(table.core_.get()) {
    core_->begin_batch();
}

Table::WriteBatch::~WriteBatch() {
    // After commit(), open_ is false, so the batch is ended only once.
    if (!open_) return;
    try {
        core_->end_batch();
    } catch (const std::exception&) {
        // Destructors must not throw; commit() reports these.
    }
}

void Table::WriteBatch::commit() {
    if (!open_) return;
    // open_ is cleared before end_batch, so when end_batch throws here the destructor does not end
    // the batch a second time, and the error reaches the caller.
    open_ = false;
    core_->end_batch();
}

}  // namespace engine

/*
 * Implements the dataset cursor over one indexed table file. Open builds the engine table, its
 * tag, the fields and a RecordWindow sized to the largest row count any data source asks for, and
 * Close tears them down. Every move and change first finishes a pending edit through
 * CheckBrowseMode, then refills or steps the window and sets the BOF/EOF flags before notifying
 * the sources. A record lock taken by Edit lasts until Post, Cancel, Delete or Close releases it.
 * After a write, cancel or refresh, ShowAgain rereads the window around an anchor entry so the
 * current row stays where it was as far as the records allow.
 */
#include "station/table.h"

#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "engine/codepage1250.h"
#include "engine/engine_error.h"
#include "engine/table.h"
#include "station/data_source.h"
#include "station/database_error.h"
#include "station/record_window.h"

namespace station {

TTable::TTable(std::string name) : name_(std::move(name)) {}

// Close may throw from the engine, and a destructor must not, so the error is swallowed.
TTable::~TTable() {
    try {
        Close();
    } catch (...) {
        // Closing drops everything; nothing is left to report to.
    }
    // Iterates over a copy of sources_, so a source that detaches itself during SetDataSet does
    // not disturb the loop.
    for (auto* source : std::vector(sources_)) source->SetDataSet(nullptr);
}

void TTable::Fail(std::string_view text, std::string_view argument) const {
    throw EDatabaseError(component_message(name_, text, argument));
}

void TTable::CheckActive() const {
    if (!Active()) Fail(kClosedDataset);
}

void TTable::CheckCanModifyOrFail() const {
    if (!CanModify()) Fail(kReadOnlyDataset);
}

bool TTable::CanModify() const {
    return Active() && !file_->read_only();
}

bool TTable::IsEmpty() const {
    return !Active() || window_->empty();
}

// --- opening and closing ---------------------------------------------------------------------

void TTable::Open() {
    // Opening an open table does nothing. The engine file and tag are built in locals, so a throw
    // from open or a missing tag leaves every member as it was.
    if (Active()) return;
    auto file = std::make_unique<engine::Table>(engine::Table::open(TableName));
    auto tag = file->find_tag(IndexName);
    if (!tag) Fail(kIndexDoesNotExist, IndexName);

    file_ = std::move(file);
    tag_ = std::move(tag);
    fields_.clear();
    field_order_.clear();
    const auto& infos = file_->fields();
    for (size_t i = 0; i < infos.size(); ++i) {
        fields_.push_back(std::make_unique<TField>(*this, i, infos[i].name, infos[i].length));
        field_order_.push_back(fields_.back().get());
    }
    // The window is sized before its first fill. An empty table leaves it empty, so BOF and EOF
    // are then both set.
    window_ = std::make_unique<RecordWindow>(*file_, *tag_);
    window_->set_capacity(WantedRows());
    window_->fill_first();
    bof_ = true;
    eof_ = window_->empty();
    SetState(TDataSetState::dsBrowse);
}

void TTable::Close() {
    if (!Active()) return;
    // The lock goes before file_ is reset, because unlocking needs the open file.
    ReleaseLock();
    before_edit_.reset();
    before_insert_.reset();
    // Once the state is inactive, WindowRowCount and ActiveRow report 0 without touching the
    // window, which is dropped after the notice.
    SetState(TDataSetState::dsInactive);
    window_.reset();
    tag_.reset();
    file_.reset();
    field_order_.clear();
    fields_.clear();
    bof_ = eof_ = false;
}

void TTable::ReleaseLock() {
    if (locked_recno_ == 0) return;
    // The number is cleared before unlocking, so a throw from unlock_record still leaves no lock
    // recorded.
    uint32_t recno = std::exchange(locked_recno_, 0);
    file_->unlock_record(recno);
}

// --- notifications ---------------------------------------------------------------------------

void TTable::SetState(TDataSetState state) {
    if (state == state_) return;
    state_ = state;
    // Every real state change clears the modified flag. Setting the same state again keeps the
    // flag and sends nothing.
    modified_ = false;
    Notify(TDataEvent::StateChange);
}

void TTable::Notify(TDataEvent event, DataEventInfo info) {
    // Again a copy, as sources may attach or detach while handling an event.
    for (auto* source : std::vector(sources_)) source->Notify(event, info);
}

void TTable::AddDataSource(TDataSource* source) {
    sources_.push_back(source);
    UpdateBufferCount();
}

void TTable::RemoveDataSource(TDataSource* source) {
    std::erase(sources_, source);
    UpdateBufferCount();
}

int TTable::WantedRows() const {
    // At least one row, even with no sources or with sources asking for fewer.
    int rows = 1;
    for (auto* source : sources_) rows = std::max(rows, source->RequestedRows());
    return rows;
}

void TTable::UpdateBufferCount() {
    if (!Active()) return;
    int rows = WantedRows();
    // An unchanged capacity means no refill and no notice.
    if (rows == window_->capacity()) return;
    window_->set_capacity(rows);
    // Only a browsing cursor re-reads: a pending new record lives in the window alone.
    if (state_ == TDataSetState::dsBrowse && !window_->empty())
        window_->fill_around(window_->current().entry, window_->active());
}

// --- fields ----------------------------------------------------------------------------------

TField* TTable::FindField(std::string_view name) const {
    for (auto& field : fields_)
        if (base::ascii::iequals(field->FieldName(), name)) return field.get();
    return nullptr;
}

TField& TTable::FieldByName(std::string_view name) const {
    // Fail never returns, so no return follows.
    if (auto* field = FindField(name)) return *field;
    Fail(kFieldNotFound, name);
}

std::optional<std::string> TTable::FieldValues(std::string_view name) const {
    return FieldByName(name).Value();
}

std::optional<std::string> TTable::CurrentValue(size_t field_no) const {
    if (IsEmpty()) return std::nullopt;
    return window_->current().record.get(field_no);
}

void TTable::SetCurrentValue(const TField& field, std::string_view text) {
    // Values can be set only while editing or inserting. Each set marks the record modified and
    // names the field in the notice.
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) Fail(kNotEditing);
    window_->current().record.set(field.FieldNo(), std::string(text));
    modified_ = true;
    Notify(TDataEvent::FieldChange, {.field = &field});
}

int TTable::FieldIndex(const TField& field) const {
    auto it = std::find(field_order_.begin(), field_order_.end(), &field);
    return it == field_order_.end() ? -1 : static_cast<int>(it - field_order_.begin());
}

void TTable::MoveField(TField& field, int index) {
    int from = FieldIndex(field);
    if (from < 0) return;
    // The index is clamped into the list and counts positions after the field is taken out. With
    // five fields, moving the first to 4 or to 99 puts it last.
    index = std::clamp(index, 0, static_cast<int>(field_order_.size()) - 1);
    field_order_.erase(field_order_.begin() + from);
    field_order_.insert(field_order_.begin() + index, &field);
}

// --- the record window -----------------------------------------------------------------------

int TTable::WindowRowCount() const {
    return Active() ? window_->size() : 0;
}

int TTable::ActiveRow() const {
    return Active() ? window_->active() : 0;
}

std::optional<std::string> TTable::RowValue(int row, size_t field_no) const {
    // Rows out of range and a closed table give null rather than failing.
    if (!Active() || row < 0 || row >= window_->size()) return std::nullopt;
    return window_->row(row).record.get(field_no);
}

std::optional<engine::Entry> TTable::CurrentEntry() const {
    // A new row that is not yet written has no entry to return to.
    if (IsEmpty() || window_->current().is_new()) return std::nullopt;
    return window_->current().entry;
}

void TTable::ShowAgain(std::optional<engine::Entry> anchor) {
    // The record stays the anchor while it lives, under the key it holds now: another program
    // may have changed its callsign since it was read.
    if (anchor && anchor->recno != 0) {
        try {
            engine::Record stored = file_->read(anchor->recno);
            // A deleted record keeps its old key, so the window lands on the entry that follows
            // it.
            if (!stored.deleted()) anchor->key_bytes = file_->key_of(*tag_, stored);
        } catch (const engine::EDBEngineError&) {
            // Gone from the file: its old place in the order is the best anchor left.
        }
    }
    // The current row number is kept as the target. With no anchor the window starts at the first
    // record.
    bool any = anchor ? window_->fill_around(*anchor, window_->active()) : window_->fill_first();
    // Both flags are set only when the table turned out empty.
    bof_ = eof_ = !any;
    Notify(TDataEvent::DataSetChange);
}

// --- moves -----------------------------------------------------------------------------------

void TTable::CheckBrowseMode() {
    CheckActive();
    Notify(TDataEvent::CheckBrowseMode);
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        // UpdateRecord goes out before modified_ is read. Values that sources write back through
        // SetCurrentValue in reply therefore decide between posting and cancelling.
        Notify(TDataEvent::UpdateRecord);
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TTable::First() {
    CheckBrowseMode();
    bool any = window_->fill_first();
    bof_ = true;
    eof_ = !any;
    Notify(TDataEvent::DataSetChange);
}

void TTable::Last() {
    CheckBrowseMode();
    bool any = window_->fill_last();
    eof_ = true;
    bof_ = !any;
    Notify(TDataEvent::DataSetChange);
}

int TTable::MoveBy(int distance) {
    CheckBrowseMode();
    // Nothing moves toward an end already reached. A move away from it clears both flags first.
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    bof_ = eof_ = false;
    int rows_before = window_->size();
    int scrolled = 0;
    int moved = 0;
    // Each successful step counts in moved, and the first failed step sets that end's flag and
    // stops. MoveBy(5) with three records after the current one returns 3 and sets EOF.
    for (; distance > 0; --distance, ++moved) {
        int shift = 0;
        if (!window_->step_forward(shift)) {
            eof_ = true;
            break;
        }
        scrolled += shift;
    }
    for (; distance < 0; ++distance, ++moved) {
        int shift = 0;
        if (!window_->step_backward(shift)) {
            bof_ = true;
            break;
        }
        scrolled += shift;
    }
    // A window that changed size needs a full repaint. Otherwise sources get the sum of the
    // window's shifts as a scroll.
    if (window_->size() != rows_before)
        Notify(TDataEvent::DataSetChange);
    else
        Notify(TDataEvent::DataSetScroll, {.distance = scrolled});
    return moved;
}

bool TTable::Locate(std::string_view key_fields, std::string_view key_value,
                    TLocateOptions options) {
    CheckBrowseMode();
    TField& field = FieldByName(key_fields);
    engine::Table::ReadScope scope(*file_);  // the search and the window around what it finds
    std::optional<engine::Entry> found;
    // Only the set that is exactly loCaseInsensitive goes to the engine. loCaseInsensitive |
    // loPartialKey and the empty set take the walk below.
    if (options == loCaseInsensitive) {
        // The search the program makes: the engine scans the index's keys.
        found = file_->locate_case_insensitive(*tag_, field.FieldNo(), key_value);
    } else {
        // Other option sets walk the tag and compare each record's value.
        auto comparable = [&](std::string_view text) -> std::optional<std::string> {
            // Without the case flag, text is compared as given. With it, both sides are converted
            // to code page 1250 and folded, and text that cannot be converted gives null.
            if (!(options & loCaseInsensitive)) return std::string(text);
            auto encoded = engine::cp1250::from_utf8(text);
            if (!encoded.ok()) return std::nullopt;
            return engine::cp1250::fold(encoded.bytes);
        };
        auto wanted = comparable(key_value);
        auto cursor = file_->cursor(*tag_);
        // A key value that cannot be converted ends the walk before it starts, so nothing is
        // found.
        for (bool more = wanted && cursor.first(); more && !found; more = cursor.next()) {
            auto value =
                comparable(file_->read(cursor.entry().recno).get(field.FieldNo()).value_or(""));
            // A record value that cannot be converted is never a hit. With loPartialKey the wanted
            // text only has to begin the value.
            bool hit = value &&
                       ((options & loPartialKey) ? value->starts_with(*wanted) : *value == *wanted);
            if (hit) found = cursor.entry();
        }
    }
    if (!found) return false;
    try {
        // A found record that is deleted, or that the engine cannot read, fails rather than
        // returning false.
        if (file_->read(found->recno).deleted()) Fail(kRecordNotFound);
    } catch (const engine::EDBEngineError&) {
        Fail(kRecordNotFound);
    }
    // Puts the record on the middle row: (capacity - 1) / 2 gives row 2 of 5, row 1 of 4 and row 0
    // of 1.
    if (!window_->fill_around(*found, (window_->capacity() - 1) / 2)) Fail(kRecordNotFound);
    bof_ = eof_ = false;
    Notify(TDataEvent::DataSetChange);
    return true;
}

// --- changes ---------------------------------------------------------------------------------

void TTable::Insert() {
    CheckBrowseMode();
    CheckCanModifyOrFail();
    // Taken before insert_new, so it names the record that was current rather than the new row. It
    // is empty on an empty table.
    before_insert_ = CurrentEntry();
    window_->insert_new(file_->blank_record());
    SetState(TDataSetState::dsInsert);
    Notify(TDataEvent::DataSetChange);
}

void TTable::Edit() {
    // When already editing or inserting, nothing happens, not even the active check.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    CheckActive();
    // An empty table has no record to edit, so Edit starts an insert instead.
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModifyOrFail();
    auto& row = window_->current();
    uint32_t recno = row.entry.recno;
    // The lock comes before the read, so the image kept is the one read while the record is
    // locked.
    file_->lock_record(recno);
    try {
        engine::Record stored = file_->read_live(recno);
        row.record = stored;
        row.entry.key_bytes = file_->key_of(*tag_, stored);
        before_edit_ = std::make_unique<engine::Record>(std::move(stored));
    } catch (...) {
        file_->unlock_record(recno);
        throw;
    }
    locked_recno_ = recno;
    SetState(TDataSetState::dsEdit);
    Notify(TDataEvent::RecordChange);
}

void TTable::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) Fail(kNotEditing);
    Notify(TDataEvent::UpdateRecord);
    Notify(TDataEvent::CheckBrowseMode);
    auto& row = window_->current();
    engine::Entry written;
    if (state_ == TDataSetState::dsEdit) {
        // The update gets the image read under the lock along with the new values. The key comes
        // from the new values, so the window finds the record at its new place.
        file_->update(row.entry.recno, *before_edit_, row.record);
        written = {file_->key_of(*tag_, row.record), row.entry.recno};
        ReleaseLock();
    } else {
        uint32_t recno = file_->append(row.record);
        written = {file_->key_of(*tag_, row.record), recno};
    }
    before_edit_.reset();
    before_insert_.reset();
    // Browse state is set before ShowAgain, so the reread window shows the written record as a
    // stored one.
    SetState(TDataSetState::dsBrowse);
    ShowAgain(written);
}

void TTable::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    Notify(TDataEvent::CheckBrowseMode);
    // Chosen before the edit data is dropped. A cancelled insert returns to the record current
    // before it, or to the first record when there was none; a cancelled edit stays on its own
    // record.
    auto anchor = state_ == TDataSetState::dsInsert ? before_insert_ : CurrentEntry();
    ReleaseLock();
    before_edit_.reset();
    before_insert_.reset();
    SetState(TDataSetState::dsBrowse);
    ShowAgain(anchor);
}

void TTable::Delete() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty()) Fail(kEmptyDataset);
    Notify(TDataEvent::CheckBrowseMode);
    // In edit state the edit is dropped without posting. ShowAgain then finds the removed record
    // deleted or missing and keeps its old key, so the next record in tag order becomes current.
    auto entry = window_->current().entry;
    file_->remove(entry.recno);  // false when already gone: no error
    ReleaseLock();
    before_edit_.reset();
    SetState(TDataSetState::dsBrowse);
    ShowAgain(entry);
}

void TTable::Refresh() {
    CheckBrowseMode();
    // The anchor and the right to modify are taken before the engine rereads the files.
    const auto anchor = CurrentEntry();
    const bool could_modify = CanModify();
    file_->refresh();
    // Another program may have saved the table as a new file: the engine then opened it and
    // judged it as at opening. Without the tag that orders it nothing can be shown, as at start.
    auto tag = file_->find_tag(IndexName);
    if (!tag) {
        Close();
        Fail(kIndexDoesNotExist, IndexName);
    }
    // A different tag needs a new window, since the old one was built on the old tag. With the
    // same tag the window is kept and only refilled.
    if (*tag != *tag_) {
        tag_ = std::move(tag);
        window_ = std::make_unique<RecordWindow>(*file_, *tag_);
        window_->set_capacity(WantedRows());
    }
    // The new file may be one this user may only read (or the other way round).
    if (CanModify() != could_modify) Notify(TDataEvent::StateChange);
    ShowAgain(anchor);
}

}  // namespace station

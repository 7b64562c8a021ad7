#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tag_handle.h"
#include "station/data_event.h"
#include "station/field.h"

namespace engine {
class Table;
class Record;
}  // namespace engine

namespace station {

class TDataSource;
class RecordWindow;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// The record cursor over one dBASE table in the order of one index tag. It holds a state, a
// copy of the current record, the record window its bound controls show, the BOF/EOF flags and
// the modified flag, and tells its data sources of every change.
class TTable {
  public:
    explicit TTable(std::string name = "Table1");
    // Closes without posting: unsaved values are dropped and locks released.
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    const std::string& Name() const { return name_; }

    // The table file, relative to the working directory, and the index tag that orders it.
    std::string TableName = "stacje/sp.dbf";
    std::string IndexName = "ZNAK";

    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }

    TDataSetState State() const { return state_; }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const;
    bool Modified() const { return modified_; }
    // False when the file could only be opened for reading.
    bool CanModify() const;

    // Fields in display order (the grid may reorder them; the file is not touched).
    const std::vector<TField*>& Fields() const { return field_order_; }
    TField* FindField(std::string_view name) const;
    // Fails with "Field '%s' not found".
    TField& FieldByName(std::string_view name) const;
    // Value of a field of the current record; null when blank.
    std::optional<std::string> FieldValues(std::string_view name) const;

    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to `distance` records in tag order; returns how many it moved.
    int MoveBy(int distance);
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts or cancels an edit, then shows the records as the files hold them now. When another
    // program replaced the table meanwhile, the new files are shown; a new table without the
    // index tag closes the cursor and fails with "Index does not exist", as opening does.
    void Refresh();
    // Finishes a pending edit: posts it when something was changed, drops it otherwise.
    void CheckBrowseMode();
    // Makes the first record in tag order whose key fields equal the values the current one.
    // Only one key field is supported. True when found.
    bool Locate(std::string_view key_fields, std::string_view key_value, TLocateOptions options);

    // The record window, as bound controls read it.
    int WindowRowCount() const;
    int ActiveRow() const;
    std::optional<std::string> RowValue(int row, size_t field_no) const;

    // implementation details follow
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    // A link changed the number of rows it shows.
    void UpdateBufferCount();
    std::optional<std::string> CurrentValue(size_t field_no) const;
    void SetCurrentValue(const TField& field, std::string_view text);
    void MoveField(TField& field, int index);
    int FieldIndex(const TField& field) const;

  private:
    [[noreturn]] void Fail(std::string_view text, std::string_view argument = {}) const;
    void CheckActive() const;
    void CheckCanModifyOrFail() const;
    void SetState(TDataSetState state);
    void Notify(TDataEvent event, DataEventInfo info = {});
    // Reads the window anew around `anchor` (the first record when there is none), keeping the
    // current row as far as possible; clears BOF and EOF, or sets both on an empty table.
    void ShowAgain(std::optional<engine::Entry> anchor);
    std::optional<engine::Entry> CurrentEntry() const;
    void ReleaseLock();
    int WantedRows() const;

    std::string name_;
    std::unique_ptr<engine::Table> file_;
    std::optional<engine::TagHandle> tag_;
    std::unique_ptr<RecordWindow> window_;
    std::vector<std::unique_ptr<TField>> fields_;  // file order
    std::vector<TField*> field_order_;             // display order
    std::vector<TDataSource*> sources_;
    TDataSetState state_ = TDataSetState::dsInactive;
    bool bof_ = false;
    bool eof_ = false;
    bool modified_ = false;
    // Edit: the image read under the record lock, and the locked record.
    std::unique_ptr<engine::Record> before_edit_;
    uint32_t locked_recno_ = 0;
    // Insert: the record that was current before, to return to on Cancel.
    std::optional<engine::Entry> before_insert_;
};

}  // namespace station

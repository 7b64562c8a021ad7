#pragma once

#include <optional>
#include <string>

#include "station/data_event.h"

namespace station {

class TDataSource;
class TField;
class TTable;

// The seam between a bound control and the cursor. A control derives from it, connects it to a
// data source, says how many rows it shows, reads the rows of the record window, and hears the
// cursor's notifications through DataEvent.
class TDataLink {
  public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return data_source_; }
    void SetDataSource(TDataSource* source);
    // The table behind the data source, or null.
    TTable* DataSet() const;
    // The table is open.
    bool Active() const;
    // The table is in edit or insert state.
    bool Editing() const;

    // How many rows of the record window this control shows (at least 1). The cursor keeps as
    // many records in its window as the largest request of its links.
    int BufferCount() const { return buffer_count_; }
    void SetBufferCount(int rows);

    // Rows of the record window, in callsign order, and the row of the current record.
    int RecordCount() const;
    int ActiveRecord() const;
    // Text of a field in one row of the window; null when the field is blank.
    std::optional<std::string> RowText(int row, const TField& field) const;

    // Asks the data source to put the table into edit state (automatic edit). True when the
    // table is then editing or inserting.
    bool Edit();

    // Notifications from the cursor, relayed by the data source.
    virtual void DataEvent(TDataEvent event, const DataEventInfo& info) {}

  private:
    friend class TDataSource;
    TDataSource* data_source_ = nullptr;
    int buffer_count_ = 1;
};

}  // namespace station

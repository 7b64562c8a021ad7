#pragma once

namespace station {

class TField;

// What the cursor tells its bound controls.
enum class TDataEvent {
    StateChange,      // the state changed (opening and closing included)
    RecordChange,     // the current record was reloaded as a whole
    FieldChange,      // one field of the current record got a new value
    DataSetChange,    // the record window was read anew: redraw everything
    DataSetScroll,    // the current record moved within the window; the window moved by distance
    CheckBrowseMode,  // about to move or to leave edit/insert: finish unfinished input
    UpdateRecord,     // write pending input into the fields now
};

struct DataEventInfo {
    const TField* field = nullptr;  // FieldChange
    // DataSetScroll: rows the window moved; positive when it moved towards the end of the
    // table (drawn rows scroll up), negative towards the start.
    int distance = 0;
};

}  // namespace station

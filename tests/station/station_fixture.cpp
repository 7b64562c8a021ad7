/*
 * Test helpers for station tables. make_read_only lets an unprivileged child read a table but not
 * write it, and database_error_of turns an EDatabaseError into its message text. RecordingLink
 * logs each data event as a short string that tests collect with take(). BoundTable attaches a
 * TTable to a data source and a RecordingLink before opening it, and window() shows the link's
 * rows with the active one marked.
 */
#include "station_fixture.h"

#include <utility>

#include "engine/table.h"
#include "engine/table_admin.h"
#include "station/database_error.h"

namespace station::testing {

void make_read_only(const std::filesystem::path& dir) {
    using std::filesystem::perms;
    std::filesystem::permissions(dir, perms(0755));
    // The iterator does not yield `dir` itself, hence the separate call above. Folders keep 0755
    // so they can still be entered and listed, and files get 0444.
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir))
        std::filesystem::permissions(entry.path(),
                                     entry.is_directory() ? perms(0755) : perms(0444));
}

// Only EDatabaseError is caught; any other exception goes on to the test.
std::string database_error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "<no error>";
}

void RecordingLink::DataEvent(TDataEvent event, const DataEventInfo& info) {
    switch (event) {
        case TDataEvent::StateChange:
            events.push_back("StateChange");
            break;
        case TDataEvent::RecordChange:
            events.push_back("RecordChange");
            break;
        case TDataEvent::FieldChange:
            // info.field is dereferenced, so a FieldChange event must carry its field.
            events.push_back("FieldChange:" + info.field->FieldName());
            break;
        case TDataEvent::DataSetChange:
            events.push_back("DataSetChange");
            break;
        case TDataEvent::DataSetScroll:
            // A scroll of one row logs "DataSetScroll:1".
            events.push_back("DataSetScroll:" + std::to_string(info.distance));
            break;
        case TDataEvent::CheckBrowseMode:
            events.push_back("CheckBrowseMode");
            break;
        case TDataEvent::UpdateRecord:
            events.push_back("UpdateRecord");
            break;
    }
}

std::vector<std::string> RecordingLink::take() {
    // Hands back everything logged so far and leaves the list empty, so each take() sees only the
    // events since the previous one.
    return std::exchange(events, {});
}

BoundTable::BoundTable(const std::filesystem::path& table_path, int rows) {
    table.TableName = table_path.string();
    source.SetDataSet(&table);
    link.SetBufferCount(rows);
    link.SetDataSource(&source);
    // The table is opened last, after the source and the link are attached.
    table.Open();
}

std::string BoundTable::window() const {
    std::string text;
    for (int row = 0; row < table.WindowRowCount(); ++row) {
        auto value = table.RowValue(row, 0).value_or("<null>");
        if (!text.empty()) text += ' ';
        // Three rows "SP1A", blank, "SP2B" with row 2 active give "SP1A <null> [SP2B]".
        text += row == table.ActiveRow() ? "[" + value + "]" : value;
    }
    return text;
}

}  // namespace station::testing

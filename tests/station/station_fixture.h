#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "station/data_link.h"
#include "station/data_source.h"
#include "station/table.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/station_tables.h"
#include "tests/support/unprivileged.h"

namespace station::testing {

using test_support::make_station_table;
using test_support::Station;

// A scratch folder the unprivileged children may look into.
struct TempDir : test_support::ScratchFolder {
    TempDir() : ScratchFolder(Access::ReadableByAll) {}
};

// Root may write any file, so a table that may only be read is tried by an unprivileged child.
// Makes every file below `dir` readable by all and writable by nobody.
void make_read_only(const std::filesystem::path& dir);
using test_support::run_as_nobody;

// The message of the EDatabaseError that `action` raises; "<no error>" when it raises none.
std::string database_error_of(const std::function<void()>& action);

// A bound control that records every notice it hears, as text: "StateChange",
// "DataSetScroll:1", "FieldChange:ADRES", ...
class RecordingLink : public TDataLink {
  public:
    void DataEvent(TDataEvent event, const DataEventInfo& info) override;
    std::vector<std::string> take();
    std::vector<std::string> events;
};

// A cursor over a table file, with a data source and a recording link of `rows` rows.
struct BoundTable {
    explicit BoundTable(const std::filesystem::path& table_path, int rows = 1);
    TTable table;
    TDataSource source;
    RecordingLink link;
    // Callsigns of the record window's rows, "<null>" for a blank one, the current one in [].
    std::string window() const;
    std::optional<std::string> current(const char* field = "ZNAK") const {
        return table.FieldValues(field);
    }
};

}  // namespace station::testing

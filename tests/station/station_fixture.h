#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "station/data_link.h"
#include "station/data_source.h"
#include "station/table.h"

namespace station::testing {

// One station as the tests write it: callsign and address (other fields blank).
struct Station {
    std::string callsign;
    std::string address = {};
};

// A fresh folder under the system's temp folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Creates dir/stacje/sp.dbf with the five station fields and the unique tag `tag_name` on ZNAK,
// holding the given stations (in this order of record numbers). Returns the table's path.
std::filesystem::path make_station_table(const std::filesystem::path& dir,
                                         const std::vector<Station>& stations,
                                         const std::string& tag_name = "ZNAK");

// Root may write any file, so a table that may only be read is tried by an unprivileged child.
// Makes every file below `dir` readable by all and writable by nobody.
void make_read_only(const std::filesystem::path& dir);
// Runs `body` in a child process as user and group 65534 and returns the child's exit code:
// what `body` returned (0 when all went well), 125 when the child could not drop root, 126 when
// `body` threw, -1 when the child did not exit normally.
int run_unprivileged(const std::function<int()>& body);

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

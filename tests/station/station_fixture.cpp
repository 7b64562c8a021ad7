#include "station_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <random>
#include <utility>

#include "engine/table.h"
#include "engine/table_admin.h"
#include "station/database_error.h"

namespace station::testing {

TempDir::TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("eterspis-station-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path make_station_table(const std::filesystem::path& dir,
                                         const std::vector<Station>& stations,
                                         const std::string& tag_name) {
    std::filesystem::create_directories(dir / "stacje");
    auto path = dir / "stacje" / "sp.dbf";
    std::vector<engine::FieldInfo> fields = {
        {"ZNAK", 'C', 11}, {"ADRES", 'C', 60}, {"IMIE", 'C', 10}, {"LOK", 'C', 6}, {"WOJ", 'C', 3}};
    engine::create(path, fields, engine::TagSpec{tag_name, "ZNAK", true});
    auto table = engine::Table::open(path);
    engine::Table::WriteBatch batch(table);  // one sync, not one per station
    for (const auto& station : stations) {
        auto record = table.blank_record();
        record.set(0, station.callsign);
        record.set(1, station.address);
        table.append(record);
    }
    batch.commit();
    return path;
}

void make_read_only(const std::filesystem::path& dir) {
    using std::filesystem::perms;
    std::filesystem::permissions(dir, perms(0755));
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir))
        std::filesystem::permissions(entry.path(),
                                     entry.is_directory() ? perms(0755) : perms(0444));
}

int run_unprivileged(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
        int code = 126;
        try {
            code = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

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
            events.push_back("FieldChange:" + info.field->FieldName());
            break;
        case TDataEvent::DataSetChange:
            events.push_back("DataSetChange");
            break;
        case TDataEvent::DataSetScroll:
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
    return std::exchange(events, {});
}

BoundTable::BoundTable(const std::filesystem::path& table_path, int rows) {
    table.TableName = table_path.string();
    source.SetDataSet(&table);
    link.SetBufferCount(rows);
    link.SetDataSource(&source);
    table.Open();
}

std::string BoundTable::window() const {
    std::string text;
    for (int row = 0; row < table.WindowRowCount(); ++row) {
        auto value = table.RowValue(row, 0).value_or("<null>");
        if (!text.empty()) text += ' ';
        text += row == table.ActiveRow() ? "[" + value + "]" : value;
    }
    return text;
}

}  // namespace station::testing

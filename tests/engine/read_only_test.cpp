// A table that may only be read opens for reading: browsing and searching work and every write
// is refused with an engine error. Tests run as root, who may write anything, so the table is
// opened by a child process that has given up root for an unprivileged user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "fixture.h"

namespace engine {
namespace {

// What the unprivileged child saw, one bit per expectation that failed.
enum Failure : int {
    kOpenFailed = 1,
    kNotReadOnly = 2,
    kReadFailed = 4,
    kSearchFailed = 8,
    kWriteAccepted = 16,
    kLockAccepted = 32,
};

int use_table_unprivileged(const std::filesystem::path& path) {
    int failures = 0;
    try {
        Table table = Table::open(path);
        if (!table.read_only()) failures |= kNotReadOnly;
        if (table.read(1).get(0) != "SP9ABC" || testing::callsigns_in_order(table).size() != 2)
            failures |= kReadFailed;
        const auto tag = *table.find_tag("ZNAK");
        if (!table.locate_case_insensitive(tag, 0, "sq5xyz")) failures |= kSearchFailed;
        auto refused = [&](const std::function<void()>& write) {
            try {
                write();
            } catch (const EDBEngineError& e) {
                return e.code() == ErrorCode::ReadOnlyTable;
            }
            return false;
        };
        if (!refused([&] { table.append(testing::station(table, "SP1NEW")); }) ||
            !refused([&] { table.update(1, table.read(1), testing::station(table, "SP1X")); }) ||
            !refused([&] { table.remove(1); }))
            failures |= kWriteAccepted;
        if (!refused([&] { table.lock_record(1); })) failures |= kLockAccepted;
    } catch (...) {
        failures |= kOpenFailed;
    }
    return failures;
}

TEST(ReadOnlyTable, OpensForReadingAndRefusesEveryWrite) {
    testing::ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP9ABC", "SQ5XYZ"});
    const std::string before = testing::read_file(path) + testing::read_file(dir / "stacje/SP.MDX");
    // Readable by everyone, writable by the owner (root) only.
    for (const auto& p : {dir.path(), dir / "stacje"}) ::chmod(p.c_str(), 0755);
    for (const auto& p : {path, dir / "stacje/SP.MDX"}) ::chmod(p.c_str(), 0644);

    const int failures = testing::run_as_nobody([&] {
        if (::getuid() != 0) ::chmod(path.c_str(), 0444);  // not root: our own file, read-only
        return use_table_unprivileged(path);
    });
    EXPECT_EQ(failures, 0) << "failures (bits): " << failures;
    EXPECT_EQ(testing::read_file(path) + testing::read_file(dir / "stacje/SP.MDX"), before);
}

}  // namespace
}  // namespace engine

// The program has the table open, its cursor having read the index, while the tool writes to
// it from another process: the program then finds the tool's stations where they are, and
// their callsigns are taken for its own edits.
#include <gtest/gtest.h>

#include "engine/engine_error.h"
#include "station/table.h"
#include "tool_runner.h"

namespace tools::testing {
namespace {

TEST(ToolWhileTheProgramHasTheTableOpen, ImportedStationsAreFoundAndTheirCallsignsAreTaken) {
    ScratchDirectory dir;
    const std::string table = (dir / "sp.dbf").string();
    ASSERT_EQ(run_tool({"create", table}).exit_code, 0);
    write_file(dir / "first.csv", "ZNAK\nSP1A\nSP2B\nSP3C\nSP4D\nSP5E\n");
    ASSERT_EQ(run_tool({"import", table, (dir / "first.csv").string()}).exit_code, 0);

    station::TTable program;
    program.TableName = table;
    program.Open();
    ASSERT_TRUE(program.Locate("ZNAK", "SP3C", station::loCaseInsensitive));

    write_file(dir / "more.csv", "ZNAK\nSP7NOWA\nSP3CA\n");
    const ToolRun import = run_tool({"import", table, (dir / "more.csv").string()});
    ASSERT_EQ(import.exit_code, 0) << import.err;

    // The next station after SP3C is now the tool's.
    program.Next();
    EXPECT_EQ(program.FieldValues("ZNAK"), "SP3CA");
    ASSERT_TRUE(program.Locate("ZNAK", "sp7nowa", station::loCaseInsensitive));
    EXPECT_EQ(program.FieldValues("ZNAK"), "SP7NOWA");

    // Renaming the first station to a callsign the tool added is refused; nothing is written.
    program.First();
    program.Edit();
    program.FieldByName("ZNAK").SetAsString("SP7NOWA");
    try {
        program.Post();
        ADD_FAILURE() << "a second SP7NOWA was posted";
    } catch (const engine::EDBEngineError& e) {
        EXPECT_EQ(e.code(), engine::ErrorCode::KeyViolation);
    }
    program.Cancel();
    EXPECT_EQ(program.FieldValues("ZNAK"), "SP1A");

    EXPECT_EQ(run_tool({"check", table}).exit_code, 0);
    const ToolRun found = run_tool({"find", table, "sp7nowa"});
    EXPECT_EQ(found.exit_code, 0);
    EXPECT_EQ(found.out.substr(0, 8), "SP7NOWA,");
    const ToolRun exported = run_tool({"export", table});
    EXPECT_EQ(std::count(exported.out.begin(), exported.out.end(), '\n'), 1 + 7);
}

}  // namespace
}  // namespace tools::testing

// A table folder shared with other users: links, pipes and devices planted under the files'
// names or the names of temporary files, access rights to keep, a table file made sparse, an
// index built so that walks go round. None of it may hang, blind or harm whoever uses the table.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

#include "engine/byte_order.h"
#include "engine/engine_error.h"
#include "engine/interrupt.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::code_of;
using testing::kNobody;
using testing::ScratchFolder;

std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(PlantedLinks, TemporaryFilesNeverWriteThroughALinkAtTheirNames) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    testing::write_file(dir / "victim", "precious");
    for (const char* name : {"SP.MDX.tmp", "sp.dbf.tmp", "SP.MDX.new"})
        fs::create_symlink(dir / "victim", dir / "stacje" / name);

    reindex(path);
    reindex(path, TagSpec{"ZNAK", "ZNAK", true});
    EXPECT_EQ(testing::read_file(dir / "victim"), "precious");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "stacje/SP.MDX")));
    EXPECT_TRUE(fs::is_symlink(dir / "stacje/SP.MDX.tmp"));  // left alone

    // A new table made in bulk, with links at the names its files were once written under.
    fs::create_directories(dir / "new");
    for (const char* name : {"SP.MDX.tmp", "sp.dbf.tmp"})
        fs::create_symlink(dir / "victim", dir / "new" / name);
    BulkLoader loader(dir / "new/sp.dbf", testing::station_fields(), TagSpec{"ZNAK", "ZNAK", true});
    Record r = loader.blank_record();
    r.set(0, "SP3C");
    loader.add(r);
    loader.finish();
    EXPECT_EQ(testing::read_file(dir / "victim"), "precious");
    Table made = Table::open(dir / "new/sp.dbf");
    EXPECT_EQ(testing::callsigns_in_order(made), (std::vector<std::string>{"SP3C"}));
    for (const auto& f : check(path)) ADD_FAILURE() << f.text;
}

// A link at the new table's name, even one leading nowhere, is a name that is taken: nothing is
// made, and nothing is left behind that would stand in the way once the name is free. The link
// may be there from the start, or appear while a table is made in bulk.
TEST(PlantedLinks, ANewTableIsNotMadeOverALinkLeadingNowhere) {
    ScratchFolder dir;
    fs::create_directories(dir / "new");
    const auto table = dir / "new/sp.dbf";
    const auto plant = [&] { fs::create_symlink(dir / "nowhere", table); };
    const TagSpec znak{"ZNAK", "ZNAK", true};
    const std::function<void()> ways[] = {
        [&] {
            plant();
            create(table, testing::station_fields(), znak);
        },
        [&] {
            plant();
            BulkLoader(table, testing::station_fields(), znak).finish();
        },
        [&] {
            BulkLoader loader(table, testing::station_fields(), znak);
            plant();
            loader.finish();
        },
    };
    for (const auto& make : ways) {
        EXPECT_THROW(make(), EDBEngineError);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "nowhere")));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "new"), fs::directory_iterator()), 1);
        fs::remove(table);
    }
    create(table, testing::station_fields(), znak);
    EXPECT_EQ(Table::open(table).tags().size(), 1u);
}

TEST(PlantedLinks, ATableReachedThroughALinkedFolderKeepsWorking) {
    ScratchFolder dir;
    ScratchFolder shared;
    const auto real = testing::make_station_table(shared, {"SP1A"});
    fs::create_symlink(shared / "stacje", dir / "stacje");
    const auto path = dir / "stacje/sp.dbf";
    Table table = Table::open(path);
    table.append(testing::station(table, "SP2B"));
    reindex(path);
    table.refresh();
    EXPECT_EQ(testing::callsigns_in_order(table), (std::vector<std::string>{"SP1A", "SP2B"}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared / "stacje/SP.MDX")));
    EXPECT_TRUE(check(real).empty());
}

TEST(PlantedLinks, ANameLeadingToAPipeOrDeviceIsNeverOpened) {
    ScratchFolder dir;
    fs::create_directories(dir / "stacje");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0666), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (dir / "pipe").c_str(), IN_OPEN), 0);

    for (const fs::path& target : {dir / "pipe", fs::path("/dev/null")}) {
        fs::remove(dir / "stacje/sp.dbf");
        fs::create_symlink(target, dir / "stacje/sp.dbf");
        EXPECT_EQ(code_of([&] { Table::open(dir / "stacje/sp.dbf"); }), ErrorCode::TableNotFound)
            << target;
        EXPECT_EQ(code_of([&] { check(dir / "stacje/sp.dbf"); }), ErrorCode::TableNotFound);
    }
    char events[256];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the pipe was opened";
    ::close(watch);

    // A link to a regular table file is a table like any other.
    ScratchFolder elsewhere;
    const auto real = testing::make_station_table(elsewhere, {"SP1A"});
    fs::remove(dir / "stacje/sp.dbf");
    fs::create_symlink(real, dir / "stacje/sp.dbf");
    fs::create_symlink(elsewhere / "stacje/SP.MDX", dir / "stacje/SP.MDX");
    Table table = Table::open(dir / "stacje/sp.dbf");
    EXPECT_FALSE(table.read_only());
    EXPECT_EQ(testing::callsigns_in_order(table), (std::vector<std::string>{"SP1A"}));
}

struct Rights {
    mode_t mode;
    uid_t owner;
    gid_t group;
    mode_t umask;
};

TEST(AccessRights, ReindexKeepsTheIndexsModeGroupAndOwner) {
    if (::getuid() != 0) GTEST_SKIP() << "only root may give files to other users";
    for (const Rights& rights : {Rights{0664, 0, kNobody, 022}, Rights{0660, kNobody, kNobody, 077},
                                 Rights{0644, 0, 0, 077}}) {
        SCOPED_TRACE(std::to_string(rights.mode));
        ScratchFolder dir;
        const auto path = testing::make_station_table(dir, {"SP1A"});
        const auto mdx = dir / "stacje/SP.MDX";
        ASSERT_EQ(::chown(mdx.c_str(), rights.owner, rights.group), 0);
        ASSERT_EQ(::chmod(mdx.c_str(), rights.mode), 0);
        const mode_t old_mask = ::umask(rights.umask);
        reindex(path);
        reindex(path, TagSpec{"ZNAK", "ZNAK", true});
        ::umask(old_mask);
        struct stat st {};
        ASSERT_EQ(::stat(mdx.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, rights.mode);
        EXPECT_EQ(st.st_uid, rights.owner);
        EXPECT_EQ(st.st_gid, rights.group);
    }
}

// The files may be written, but no new file may be made beside them: the message names the
// folder, not the temporary file that could not be made.
TEST(AccessRights, AUserWhoMayNotWriteTheFolderIsToldWhichFolder) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "stacje").c_str(), 0755);
    for (const char* name : {"stacje/sp.dbf", "stacje/SP.MDX"}) ::chmod((dir / name).c_str(), 0666);
    const std::string folder = "Folder: " + (dir / "stacje").string();
    const int result = testing::run_as_nobody([&] {
        const std::string message = message_of([&] { reindex(path); });
        return message.find("No new file may be made in the folder.") != std::string::npos &&
                       message.find(folder) != std::string::npos &&
                       message.find(".tmp") == std::string::npos
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
}

TEST(AccessRights, AUserWhoMayOnlyReadTheIndexIsToldSoPlainly) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    for (const auto& p : {dir.path(), dir / "stacje"}) ::chmod(p.c_str(), 0777);
    ::chmod(path.c_str(), 0666);
    ::chmod((dir / "stacje/SP.MDX").c_str(), 0644);
    const int result = testing::run_as_nobody([&] {
        const std::string message = message_of([&] { reindex(path); });
        return message.find("The index file may only be read.") != std::string::npos &&
                       message.find("descriptor") == std::string::npos
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
}

// 50 million records claimed by a file that takes a few kilobytes on disk.
TEST(SparseTable, CheckReportsTheHolesWithLittleMemoryAndReindexRefuses) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    constexpr uint32_t kClaimed = 50'000'000;
    std::string head = testing::read_file(path).substr(0, 193);
    put_u32(head, 4, kClaimed);
    testing::write_file(path, head);
    ASSERT_EQ(::truncate(path.c_str(), 193 + off_t{kClaimed} * 91 + 1), 0);

    const pid_t child = ::fork();
    if (child == 0) {
        const auto findings = check(path);
        const bool told = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
            return f.kind == Finding::Kind::FileSize && f.text.find("holes") != std::string::npos;
        });
        ::_exit(told ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "kilobytes";

    try {
        reindex(path);
        ADD_FAILURE() << "reindexed a table with holes";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordCorrupt);
        EXPECT_NE(std::string(e.what()).find("holes"), std::string::npos) << e.what();
    }
}

TEST(SharedSubtrees, WalksSearchesAndWritesEndInAnErrorInsteadOfGoingRound) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B", "SP3C"});
    testing::share_subtrees(dir / "stacje/SP.MDX");
    Table table = Table::open(path);
    Table writer = Table::open(path);
    const TagHandle tag = *table.find_tag("ZNAK");
    EXPECT_EQ(code_of([&] { writer.append(testing::station(writer, "SZ9ZZZ")); }),
              ErrorCode::IndexCorrupt);
    EXPECT_EQ(code_of([&] { testing::callsigns_in_order(table); }), ErrorCode::IndexCorrupt);
    EXPECT_EQ(code_of([&] { testing::callsigns_in_reverse(table); }), ErrorCode::IndexCorrupt);
    // A search seeks the few keys that can match: one way down the tree each, never round.
    EXPECT_EQ(table.locate_case_insensitive(tag, 0, "sp2b")->recno, 2u);
    EXPECT_FALSE(table.locate_case_insensitive(tag, 0, "SZ9ZZZ"));
    EXPECT_EQ(code_of([&] { table.scan_case_insensitive(tag, 0, "SZ9ZZZ"); }),
              ErrorCode::IndexCorrupt);
    // Once damage is found, the handle writes nothing more.
    EXPECT_TRUE(table.read_only());
    EXPECT_EQ(code_of([&] { table.append(testing::station(table, "SZ9ZZZ")); }),
              ErrorCode::ReadOnlyTable);
    EXPECT_FALSE(testing::faults(path).empty());
    reindex(path);
    table.refresh();
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP1A", "SP2B", "SP3C"}));
}

TEST(Interrupt, AQuitRequestEndsAWalkWithAnError) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    Table table = Table::open(path);
    set_interrupt_check([] { return true; });
    EXPECT_EQ(code_of([&] { testing::callsigns_in_order(table); }), ErrorCode::Interrupted);
    EXPECT_EQ(code_of([&] { table.locate_case_insensitive(*table.find_tag("ZNAK"), 0, "x"); }),
              ErrorCode::Interrupted);
    set_interrupt_check(nullptr);
    EXPECT_EQ(testing::callsigns_in_order(table), (std::vector<std::string>{"SP1A", "SP2B"}));
}

}  // namespace
}  // namespace engine

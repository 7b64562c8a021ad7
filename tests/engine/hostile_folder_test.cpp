// A table folder shared with other users: links, pipes and devices planted under the files'
// names or the names of temporary files, access rights to keep, a table file made sparse, an
// index built so that walks go round. None of it may hang, blind or harm whoever uses the table.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <utility>

#include "engine/byte_order.h"
#include "engine/engine_error.h"
#include "engine/interrupt.h"
#include "engine/io_faults.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"
#include "tests/support/station_tables.h"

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

// Another user swaps the link that leads to the new table's folder for one to the victim's own
// table while the table is being made. Every step acts in the folder the work began in: nothing
// is made, renamed or removed in the other one, and nothing is left behind.
TEST(PlantedLinks, MakingATableActsInOneFolderWhileItsLinkIsSwapped) {
    const TagSpec znak{"ZNAK", "ZNAK", true};
    const std::function<void(const fs::path&)> ways[] = {
        [&](const fs::path& table) { create(table, testing::station_fields(), znak); },
        [&](const fs::path& table) {
            BulkLoader loader(table, testing::station_fields(), znak);
            Record r = loader.blank_record();
            r.set(0, "SP3C");
            loader.add(r);
            loader.finish();
        },
    };
    for (const auto& make : ways) {
        ScratchFolder own;
        testing::make_station_table(own, {"SP1A"});
        const std::string private_index = testing::read_file(own / "stacje/SP.MDX");
        ScratchFolder dir;
        fs::create_directories(dir / "real");
        fs::create_symlink(dir / "real", dir / "stacje");
        bool swapped = false;
        io_faults::set_pause_hook([&](std::string_view where) {
            if (where != "write" || std::exchange(swapped, true)) return;
            fs::remove(dir / "stacje");
            fs::create_symlink(own / "stacje", dir / "stacje");
        });
        const std::string message = message_of([&] { make(dir / "stacje/sp.dbf"); });
        io_faults::set_pause_hook(nullptr);
        EXPECT_TRUE(swapped);
        EXPECT_EQ(message, "<no error>");
        EXPECT_TRUE(testing::read_file(own / "stacje/SP.MDX") == private_index);
        const auto names_in = [](const fs::path& folder) {
            std::set<std::string> names;
            for (const auto& e : fs::directory_iterator(folder))
                names.insert(e.path().filename().string());
            return names;
        };
        const std::set<std::string> both{"SP.MDX", "sp.dbf"};
        EXPECT_EQ(names_in(own / "stacje"), both);
        EXPECT_EQ(names_in(dir / "real"), both);
        EXPECT_TRUE(testing::faults(dir / "real/sp.dbf").empty());
    }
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

// Another user turns the shared table's files (or the shared folder's "stacje") into links to
// the victim's own table, whose path the launcher makes predictable. In a folder others may
// write, a link is followed only when it belongs to the folder's owner or to the user.
TEST(PlantedLinks, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    constexpr uid_t kAttacker = 4321;
    struct Case {
        mode_t folder_mode;
        uid_t folder_owner;
        uid_t link_owner;
        bool followed;
    };
    const Case cases[] = {
        {0777, 0, kAttacker, false},         // anyone may write the folder
        {01777, 0, kAttacker, false},        // as /tmp
        {0770, 0, kAttacker, false},         // the folder's group may write it
        {0755, 0, kAttacker, true},          // only its owner may write it: the owner's choice
        {0777, kAttacker, kAttacker, true},  // the folder's owner made the link
        {01777, kAttacker, 0, true},         // the user made the link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.folder_mode) + " " + std::to_string(c.folder_owner) + " " +
                     std::to_string(c.link_owner));
        ScratchFolder own;
        const auto private_table = testing::make_station_table(own, {"SP1A"});
        const std::string private_index = testing::read_file(own / "stacje/SP.MDX");

        // The files themselves are links, or the folder "stacje" is.
        for (const bool whole_folder : {false, true}) {
            ScratchFolder shared;
            fs::path stacje = shared / "stacje";
            fs::path holder = stacje;
            if (whole_folder) {
                fs::create_symlink(own / "stacje", stacje);
                holder = shared.path();
                ASSERT_EQ(::lchown(stacje.c_str(), c.link_owner, c.link_owner), 0);
            } else {
                fs::create_directories(stacje);
                for (const char* name : {"sp.dbf", "SP.MDX"}) {
                    fs::create_symlink(own / "stacje" / name, stacje / name);
                    ASSERT_EQ(::lchown((stacje / name).c_str(), c.link_owner, c.link_owner), 0);
                }
            }
            ASSERT_EQ(::chown(holder.c_str(), c.folder_owner, c.folder_owner), 0);
            ASSERT_EQ(::chmod(holder.c_str(), c.folder_mode), 0);
            const auto table = stacje / "sp.dbf";
            if (c.followed) {
                Table opened = Table::open(table);
                EXPECT_EQ(testing::callsigns_in_order(opened), (std::vector<std::string>{"SP1A"}));
                continue;
            }
            const std::string message = message_of([&] {
                Table opened = Table::open(table);
                opened.append(testing::station(opened, "SP9VIC"));
            });
            EXPECT_NE(message.find("is not followed"), std::string::npos) << message;
            EXPECT_EQ(code_of([&] { check(table); }), ErrorCode::AccessDenied);
            EXPECT_EQ(code_of([&] { create(stacje / "new.dbf", testing::station_fields()); }),
                      whole_folder ? ErrorCode::AccessDenied : ErrorCode::None);
            EXPECT_TRUE(testing::read_file(own / "stacje/SP.MDX") == private_index);
            Table mine = Table::open(private_table);
            EXPECT_EQ(testing::callsigns_in_order(mine), (std::vector<std::string>{"SP1A"}));
        }
    }
}

// The lookup that checks every link still follows what the kernel follows: links relative to
// their own folder, links to links, ".." after a link (the folder above the link's target),
// and it ends a loop of links with an error.
TEST(PlantedLinks, TheUsersOwnLinksOfEveryKindKeepWorking) {
    ScratchFolder dir;
    testing::make_station_table(dir, {"SP1A"});
    fs::create_directories(dir / "a/b");
    fs::create_symlink("../../stacje", dir / "a/b/relative");
    fs::create_symlink(dir / "a/b/relative", dir / "a/to_link");
    fs::create_symlink("b/relative/../stacje", dir / "a/up");
    for (const char* path : {"a/b/relative/sp.dbf", "a/to_link/sp.dbf", "a/up/sp.dbf"}) {
        SCOPED_TRACE(path);
        Table table = Table::open(dir / path);
        EXPECT_EQ(testing::callsigns_in_order(table), (std::vector<std::string>{"SP1A"}));
    }
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    EXPECT_NE(code_of([&] { Table::open(dir / "loop1/sp.dbf"); }), ErrorCode::None);
}

// The same for a user without root's rights: nobody works in a folder anyone may write, where
// another user planted a link to nobody's own table; nobody's own link there keeps working.
TEST(PlantedLinks, AnUnprivilegedVictimFollowsOnlyItsOwnLinks) {
    constexpr uid_t kAttacker = 4321;
    ScratchFolder own;
    const auto private_table = testing::make_station_table(own, {"SP1A"});
    for (const auto& p : fs::recursive_directory_iterator(own.path()))
        ASSERT_EQ(::chown(p.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(own.path().c_str(), kNobody, kNobody), 0);
    ScratchFolder shared;
    ASSERT_EQ(::chmod(shared.path().c_str(), 01777), 0);
    for (const auto& [name, owner] :
         {std::pair{"planted", kAttacker}, std::pair{"mine", kNobody}}) {
        fs::create_symlink(own / "stacje", shared / name);
        ASSERT_EQ(::lchown((shared / name).c_str(), owner, owner), 0);
    }
    const int result = testing::run_as_nobody([&] {
        if (code_of([&] { Table::open(shared / "planted/sp.dbf"); }) != ErrorCode::AccessDenied)
            return 1;
        Table table = Table::open(shared / "mine/sp.dbf");
        table.append(testing::station(table, "SP2B"));
        return testing::callsigns_in_order(table) == std::vector<std::string>{"SP1A", "SP2B"} ? 0
                                                                                              : 2;
    });
    EXPECT_EQ(result, 0);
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

// Another user of the folder sets set-id, sticky and execute bits on what the rebuilt index
// takes its rights from. The victim's repair must not leave a file that runs as the victim: only
// read and write bits come across. When the old index cannot be read, its rights still come
// from it, not from the table.
TEST(AccessRights, ARebuiltIndexTakesOnlyReadAndWriteBits) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& table, const fs::path& mdx)> plant;
        bool named_tag;  // reindex with a tag of its own (no readable index needed)
        mode_t expected;
    };
    const auto chmod_to = [](const fs::path& p, mode_t mode) {
        ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
    };
    ScratchFolder elsewhere;
    const Case cases[] = {
        {"set-id index", [&](const fs::path&, const fs::path& mdx) { chmod_to(mdx, 06777); }, false,
         0666},
        {"set-id index, new tag",
         [&](const fs::path&, const fs::path& mdx) { chmod_to(mdx, 06777); }, true, 0666},
        {"no index, set-id table",
         [&](const fs::path& table, const fs::path& mdx) {
             fs::remove(mdx);
             chmod_to(table, 06777);
         },
         true, 0666},
        {"a link to a set-id file at the index's name",
         [&](const fs::path&, const fs::path& mdx) {
             testing::write_file(elsewhere / "program", "#!/bin/sh\n");
             chmod_to(elsewhere / "program", 06755);
             fs::remove(mdx);
             fs::create_symlink(elsewhere / "program", mdx);
         },
         true, 0644},
        {"an unreadable index keeps its own rights",
         [&](const fs::path& table, const fs::path& mdx) {
             std::string bytes = testing::read_file(mdx);
             bytes[0] = 0x7F;  // no index header
             testing::write_file(mdx, bytes);
             chmod_to(mdx, 0640);
             chmod_to(table, 0666);
         },
         true, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
        const auto mdx = dir / "stacje/SP.MDX";
        c.plant(path, mdx);
        if (c.named_tag)
            reindex(path, TagSpec{"ZNAK", "ZNAK", true});
        else
            reindex(path);
        struct stat st {};
        ASSERT_EQ(::lstat(mdx.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << (st.st_mode & 07777);
        Table table = Table::open(path);
        EXPECT_EQ(testing::callsigns_in_order(table), (std::vector<std::string>{"SP1A", "SP2B"}));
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

// A figure of /proc/self/status in KiB ("VmHWM:", the peak resident memory); -1 when absent.
long status_kib(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return -1;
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

    // In a child, whose growth is measured from its start (it starts with its parent's pages).
    const pid_t child = ::fork();
    if (child == 0) {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const long before = status_kib("VmHWM:");
        const auto findings = check(path);
        const bool told = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
            return f.kind == Finding::Kind::FileSize && f.text.find("holes") != std::string::npos;
        });
        const long grown = status_kib("VmHWM:") - before;
        if (grown >= 64 * 1024) std::fprintf(stderr, "check took %ld KiB\n", grown);
        ::_exit((told ? 0 : 1) | (grown < 64 * 1024 ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the holes were not told; 2: memory";

    try {
        reindex(path);
        ADD_FAILURE() << "reindexed a table with holes";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::RecordCorrupt);
        EXPECT_NE(std::string(e.what()).find("holes"), std::string::npos) << e.what();
    }
}

// Another user pads both files with a huge hole (no disk used). Whole-table reads look only at
// what the headers say is in use (records to the count, index pages to the page count): the
// padding is never read, so it costs no memory (and no time). In a child, to measure its peak.
TEST(PaddedFiles, AHugeHolePastWhatIsInUseIsNeverRead) {
    test_support::ScratchFolder disk;  // on disk: holes read there fill the page cache only
    const auto path = test_support::make_station_table(disk.path(), {{"SP1A"}, {"SP2B"}, {"SQ3C"}});
    constexpr off_t kPadding = off_t{1} << 30;
    for (const char* name : {"stacje/sp.dbf", "stacje/SP.MDX"}) {
        const fs::path file = disk.path() / name;
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(fs::file_size(file)) + kPadding), 0);
    }
    // In a child, whose growth is measured from its start: a child starts with its parent's
    // pages, many under a sanitizer.
    const pid_t child = ::fork();
    if (child == 0) {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const long before = status_kib("VmHWM:");
        int failed = 0;
        try {
            Table table = Table::open(path);
            const TagHandle tag = *table.find_tag("ZNAK");
            std::vector<uint32_t> in_order, in_file;
            table.scan_tag(tag, [&](uint32_t recno, const Record&) {
                in_order.push_back(recno);
                return true;
            });
            table.scan_records([&](uint32_t recno, const Record&) {
                in_file.push_back(recno);
                return true;
            });
            failed |= in_order != std::vector<uint32_t>{1, 2, 3} ? 1 : 0;
            failed |= in_file != std::vector<uint32_t>{1, 2, 3} ? 2 : 0;
            failed |= table.locate_case_insensitive(tag, 0, "sq3c") ? 0 : 4;
            check(path);
        } catch (...) {
            failed |= 8;
        }
        const long grown = status_kib("VmHWM:") - before;
        if (grown >= 64 * 1024) {
            std::fprintf(stderr, "the reads took %ld KiB\n", grown);
            failed |= 16;
        }
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1, 2, 4: a read went wrong; 8: an error; 16: memory";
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

// A read of every record (an export) asks too, every few thousand records.
TEST(Interrupt, AQuitRequestEndsAReadOfEveryRecord) {
    ScratchFolder dir;
    std::vector<std::string> callsigns;
    for (int i = 0; i < 10'000; ++i) callsigns.push_back("SP" + std::to_string(i));
    Table table = Table::open(testing::make_station_table(dir, callsigns));
    uint32_t visited = 0;
    set_interrupt_check([] { return true; });
    const ErrorCode code = code_of(
        [&] { table.scan_records([&](uint32_t, const Record&) { return ++visited > 0; }); });
    set_interrupt_check(nullptr);
    EXPECT_EQ(code, ErrorCode::Interrupted);
    EXPECT_LT(visited, 10'000u);
}

}  // namespace
}  // namespace engine

// Record locks and the short header/index locks between two handles of one process (open-file
// description locks conflict there as between programs) and between two processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::code_of;
using testing::ScratchFolder;

TEST(RecordLocks, AHeldLockKeepsOtherHandlesFromTheRecord) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    Table editor = Table::open(path);
    Table other = Table::open(path);
    editor.lock_record(1);
    editor.lock_record(1);  // again: nothing happens
    EXPECT_TRUE(editor.holds_lock(1));

    EXPECT_EQ(code_of([&] { other.lock_record(1); }), ErrorCode::RecordLocked);
    EXPECT_EQ(code_of([&] { other.update(1, other.read(1), testing::station(other, "SP1X")); }),
              ErrorCode::RecordLocked);
    EXPECT_EQ(code_of([&] { other.remove(1); }), ErrorCode::RecordLocked);
    // Other records and appends go on.
    other.lock_record(2);
    other.unlock_record(2);
    other.append(testing::station(other, "SP3C"));
    // The holder writes under its own lock.
    editor.update(1, editor.read(1), testing::station(editor, "SP1Z"));

    editor.unlock_record(1);
    EXPECT_FALSE(editor.holds_lock(1));
    other.lock_record(1);
    other.unlock_record(1);
}

TEST(RecordLocks, ClosingATableReleasesItsLocks) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    Table other = Table::open(path);
    {
        Table editor = Table::open(path);
        editor.lock_record(1);
        EXPECT_EQ(code_of([&] { other.lock_record(1); }), ErrorCode::RecordLocked);
        Table moved = std::move(editor);  // moving keeps the lock
        EXPECT_EQ(code_of([&] { other.lock_record(1); }), ErrorCode::RecordLocked);
    }
    EXPECT_EQ(code_of([&] { other.lock_record(1); }), ErrorCode::None);
}

TEST(RecordLocks, TheMessageNamesTheTable) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    Table editor = Table::open(path);
    Table other = Table::open(path);
    editor.lock_record(1);
    try {
        other.lock_record(1);
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(std::string(e.what()), "Record locked by another user.\nTable: " + path.string());
    }
}

// Runs `child` in a forked process; returns its exit code.
class Child {
  public:
    explicit Child(const std::function<int(int to_parent, int from_parent)>& child) {
        if (::pipe(up_) != 0 || ::pipe(down_) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            int code = 99;
            try {
                code = child(up_[1], down_[0]);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child failed: %s\n", e.what());
            }
            ::_exit(code);
        }
    }
    char receive() {
        char c = 0;
        return ::read(up_[0], &c, 1) == 1 ? c : 0;
    }
    void send(char c) { [[maybe_unused]] auto n = ::write(down_[1], &c, 1); }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    int up_[2], down_[2];
    pid_t pid_;
};

TEST(RecordLocks, AnotherProcessHoldingALockIsSeen) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    Child child([&](int up, int down) {
        Table table = Table::open(path);
        table.lock_record(2);
        char c = 'L';
        if (::write(up, &c, 1) != 1) return 1;
        if (::read(down, &c, 1) != 1) return 2;  // hold the lock until the parent is done
        return 0;
    });
    ASSERT_EQ(child.receive(), 'L');
    Table table = Table::open(path);
    EXPECT_EQ(code_of([&] { table.lock_record(2); }), ErrorCode::RecordLocked);
    EXPECT_EQ(code_of([&] { table.remove(2); }), ErrorCode::RecordLocked);
    child.send('x');
    EXPECT_EQ(child.wait(), 0);
    // The process ended, and with it its lock.
    EXPECT_EQ(code_of([&] { table.lock_record(2); }), ErrorCode::None);
}

TEST(SharedWriting, TwoProcessesAppendingAtOnceLoseNothing) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP0START"});
    auto append_many = [&](const std::string& prefix) {
        Table table = Table::open(path);
        for (int i = 0; i < 500; ++i)
            table.append(testing::station(table, prefix + std::to_string(i)));
    };
    Child child([&](int, int) {
        append_many("SQ");
        return 0;
    });
    append_many("SP");
    ASSERT_EQ(child.wait(), 0);

    Table table = Table::open(path);
    EXPECT_EQ(table.record_count(), 1001u);
    const auto order = testing::callsigns_in_order(table);
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 1001u);
    const auto findings = check(path);
    for (const auto& f : findings) ADD_FAILURE() << f.text;
}

// Office suites hold a lock over the whole table file (from byte 0 to past its end, a classic
// process lock) while a document or a database connection has it open. It keeps every dBASE
// writer out, but nobody is appending: the lock is named for what it is.
const std::string kOpenElsewhere =
    "Another program has the table open (a lock over the whole file): close it first.";

std::string first_line_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDBEngineError& e) {
        return e.lines().front();
    }
    return "<no error>";
}

TEST(WholeFileLock, IsNamedAsAnotherProgramHavingTheTableOpen) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A", "SP2B"});
    ScratchFolder saved_dir;
    const auto saved = testing::make_station_table(saved_dir, {"SP1A"});
    // The table that program saved no longer names its index.
    std::string bytes = testing::read_file(saved);
    bytes[28] = 0;
    testing::write_file(saved, bytes);

    Child office([&](int up, int down) {
        for (const auto& file : {path, saved}) {
            const int fd = ::open(file.c_str(), O_RDWR);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0) return 1;
        }
        char c = 'L';
        if (::write(up, &c, 1) != 1) return 2;
        return ::read(down, &c, 1) == 1 ? 0 : 3;
    });
    // The child lets go even when an expectation below fails, so it never outlives the test.
    struct LetGo {
        Child& child;
        bool done = false;
        ~LetGo() {
            if (done) return;
            child.send('x');
            child.wait();
        }
    } let_go{office};
    ASSERT_EQ(office.receive(), 'L');

    Table table = Table::open(path);
    const WriteState state = table.write_state();
    EXPECT_TRUE(state.open_elsewhere);
    EXPECT_FALSE(state.writer_at_work);
    EXPECT_EQ(first_line_of([&] { table.append(testing::station(table, "SP3C")); }),
              kOpenElsewhere);
    EXPECT_EQ(code_of([&] { table.append(testing::station(table, "SP3C")); }),
              ErrorCode::TableLocked);
    EXPECT_EQ(first_line_of([&] { table.lock_record(1); }), kOpenElsewhere);
    EXPECT_EQ(first_line_of([&] { reindex(path); }), kOpenElsewhere);
    // Its findings are reported at once: nobody is half-way through an append.
    const auto findings = check(saved);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().kind, Finding::Kind::HeaderFlag);

    let_go.done = true;
    office.send('x');
    ASSERT_EQ(office.wait(), 0);
    EXPECT_FALSE(table.write_state().open_elsewhere);
    table.append(testing::station(table, "SP3C"));
}

TEST(WholeFileLock, AWriterHoldingTheAppendLockIsNotTakenForOne) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1A"});
    Table writer = Table::open(path);
    Table table = Table::open(path);
    Table::WriteBatch batch(writer);
    const WriteState state = table.write_state();
    EXPECT_TRUE(state.writer_at_work);
    EXPECT_FALSE(state.open_elsewhere);
    EXPECT_EQ(first_line_of([&] { table.append(testing::station(table, "SP2B")); }),
              "Table locked by another user.");
}

}  // namespace
}  // namespace engine

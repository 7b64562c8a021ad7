// The table tools: creating a table and its index, loading many records at once, checking a
// table against its index, and rebuilding the index.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/engine_error.h"
#include "engine/file_io.h"
#include "engine/locks.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

// Reads little-endian numbers as the file formats store them. The top byte is cast to uint32_t
// first, since shifting an int-promoted byte of 0x80 or more by 24 would overflow int.
uint32_t u32_at(const std::string& d, size_t at) {
    return static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8 |
           static_cast<uint8_t>(d[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3])) << 24;
}
uint16_t u16_at(const std::string& d, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1])
                                                                   << 8);
}

TEST(CreateTable, WritesADbase4TableAndA4096ByteProductionIndex) {
    ScratchFolder dir;
    create(dir / "sp.dbf", testing::station_fields(), TagSpec{"ZNAK", "ZNAK", true});
    const std::string dbf = testing::read_file(dir / "sp.dbf");
    // Header length 193 is a 32-byte header plus five 32-byte field descriptors plus the 0x0D
    // ending. No records follow, only the end-of-file byte.
    ASSERT_EQ(dbf.size(), 32u + 5 * 32 + 1 + 1);  // header, descriptors, 0x0D, end-of-file mark
    EXPECT_EQ(dbf[0], 0x03);
    // No records yet. Offsets 8 and 10 hold the header length and the record length.
    EXPECT_EQ(u32_at(dbf, 4), 0u);
    EXPECT_EQ(u16_at(dbf, 8), 193);
    EXPECT_EQ(u16_at(dbf, 10), 91);
    EXPECT_EQ(dbf[28], 0x01);                        // production index
    EXPECT_EQ(static_cast<uint8_t>(dbf[29]), 0xC8);  // code page 1250
    EXPECT_EQ(dbf.substr(32, 5), std::string("ZNAK\0", 5));
    EXPECT_EQ(dbf[32 + 11], 'C');
    // The first descriptor: the name padded with NUL, its type byte at 11 and its width at 16.
    EXPECT_EQ(dbf[32 + 16], 11);
    EXPECT_EQ(dbf.substr(192), "\x0D\x1A");

    const std::string mdx = testing::read_file(dir / "SP.MDX");
    // Eight pages make up the 4096 bytes, so a page is 512 bytes and offset 2048 is page 4, the
    // tag header page.
    ASSERT_EQ(mdx.size(), 4096u);
    EXPECT_EQ(mdx[0], 0x02);
    EXPECT_EQ(u16_at(mdx, 20), 2);     // block: 2 pages
    EXPECT_EQ(u16_at(mdx, 22), 1024);  // of 1024 bytes
    EXPECT_EQ(u16_at(mdx, 28), 1);     // one tag
    EXPECT_EQ(u32_at(mdx, 32), 8u);    // pages in the file
    EXPECT_EQ(u32_at(mdx, 36), 0u);    // no free blocks
    EXPECT_EQ(mdx[529], 0x01);
    EXPECT_EQ(u32_at(mdx, 544), 4u);  // the tag header's page
    EXPECT_EQ(mdx.substr(548, 5), std::string("ZNAK\0", 5));
    EXPECT_EQ(mdx[544 + 15], 0x10);
    EXPECT_EQ(mdx[544 + 19], 0x02);
    EXPECT_EQ(mdx[544 + 20], 'C');
    EXPECT_EQ(u32_at(mdx, 2048), 6u);  // root: the empty leaf at page 6
    EXPECT_EQ(mdx[2048 + 8], 0x50);    // field key, unique
    EXPECT_EQ(u16_at(mdx, 2048 + 12), 11);
    EXPECT_EQ(u16_at(mdx, 2048 + 14), 63);
    EXPECT_EQ(u16_at(mdx, 2048 + 18), 16);
    EXPECT_EQ(mdx[2048 + 23], 0x01);
    EXPECT_EQ(mdx.substr(2048 + 24, 5), std::string("ZNAK\0", 5));
    // Pages 6 and 7, the last 1024 bytes, are all zero: the root leaf is empty.
    EXPECT_EQ(mdx.substr(3072), std::string(1024, '\0'));

    Table table = Table::open(dir / "sp.dbf");
    ASSERT_EQ(table.fields().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table.fields()[i].name, testing::station_fields()[i].name);
        EXPECT_EQ(table.fields()[i].length, testing::station_fields()[i].length);
    }
    EXPECT_EQ(table.fields()[4].offset, 88);
    EXPECT_TRUE(table.find_tag("ZNAK")->unique);
    // A freshly created table yields no findings.
    EXPECT_TRUE(check(dir / "sp.dbf").empty());
}

TEST(CreateTable, RefusesBadDefinitionsAndExistingFiles) {
    ScratchFolder dir;
    struct Case {
        const char* name;
        std::vector<FieldInfo> fields;
        TagSpec tag;
    };
    const std::vector<FieldInfo> good = testing::station_fields();
    const Case cases[] = {
        {"no fields", {}, {"ZNAK", "ZNAK", true}},
        {"long name", {{"ZNAKWYWOLAWCZY", 'C', 11, 0, 0}}, {"ZNAK", "ZNAK", true}},
        {"same name twice",
         {{"ZNAK", 'C', 11, 0, 0}, {"znak", 'C', 5, 0, 0}},
         {"ZNAK", "ZNAK", true}},
        {"unknown type", {{"ZNAK", 'X', 11, 0, 0}}, {"ZNAK", "ZNAK", true}},
        {"zero width", {{"ZNAK", 'C', 0, 0, 0}}, {"ZNAK", "ZNAK", true}},
        {"name with blank", {{"Z NAK", 'C', 11, 0, 0}}, {"ZNAK", "ZNAK", true}},
        {"missing key field", good, {"ZNAK", "CALL", true}},
        {"key not character", {{"NR", 'N', 5, 0, 0}}, {"NR", "NR", true}},
        {"long tag name", good, {"ZNAKWYWOLAWCZY", "ZNAK", true}},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(create(dir / "t.dbf", c.fields, c.tag), EDBEngineError) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "t.dbf")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "T.MDX")) << c.name;
    }
    create(dir / "t.dbf", good, TagSpec{"ZNAK", "ZNAK", true});
    const std::string before = testing::read_file(dir / "t.dbf");
    try {
        create(dir / "t.dbf", good, TagSpec{"ZNAK", "ZNAK", true});
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::TableExists);
    }
    EXPECT_EQ(testing::read_file(dir / "t.dbf"), before);
}

TEST(BulkLoad, BuildsATableWhoseIndexWalksInOrder) {
    ScratchFolder dir;
    std::vector<std::string> callsigns;
    // 7919 shares no factor with 20000, so i * 7919 % 20000 gives every number below 20000 once:
    // distinct callsigns in scrambled order. The largest product stays well inside int.
    for (int i = 0; i < 20000; ++i) callsigns.push_back("SQ" + std::to_string(i * 7919 % 20000));
    {
        BulkLoader loader(dir / "sp.dbf", testing::station_fields(), TagSpec{"ZNAK", "ZNAK", true});
        for (const auto& c : callsigns) {
            Record r = loader.blank_record();
            r.set(0, c);
            r.set(1, "ul. Źródlana 12/3");
            loader.add(r);
        }
        // The loader's scope closes before the table is opened.
        loader.finish();
    }
    Table table = Table::open(dir / "sp.dbf");
    EXPECT_EQ(table.record_count(), 20000u);
    std::sort(callsigns.begin(), callsigns.end());
    EXPECT_EQ(testing::callsigns_in_order(table), callsigns);
    EXPECT_EQ(table.read(1).get(1), "ul. Źródlana 12/3");
    EXPECT_TRUE(check(dir / "sp.dbf").empty());
    // The tree is ready for ordinary writes.
    table.append(testing::station(table, "SQ20000"));
    table.remove(1);
    EXPECT_TRUE(check(dir / "sp.dbf").empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "SP.MDX"));
    EXPECT_FALSE(std::filesystem::exists(dir / "sp.dbf.tmp"));
}

TEST(BulkLoad, DuplicateKeysLeaveNoTableBehind) {
    ScratchFolder dir;
    {
        BulkLoader loader(dir / "sp.dbf", testing::station_fields(), TagSpec{"ZNAK", "ZNAK", true});
        // SP1 comes first and third, and the error must name it as records 1 and 3.
        for (const char* c : {"SP1", "SP2", "SP1"}) {
            Record r = loader.blank_record();
            r.set(0, c);
            loader.add(r);
        }
        try {
            loader.finish();
            FAIL();
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.code(), ErrorCode::KeyViolation);
            EXPECT_NE(std::string(e.what()).find("Records 1 and 3"), std::string::npos) << e.what();
        }
    }
    // A failed finish removes everything it wrote.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BulkLoad, AFixedDateGivesByteIdenticalFiles) {
    auto load = [](const std::filesystem::path& dir) {
        BulkLoader loader(dir / "sp.dbf", testing::station_fields(), TagSpec{"ZNAK", "ZNAK", true});
        // With the date fixed, two loads into separate folders must give the same bytes.
        loader.set_date(2001, 2, 3);
        for (int i = 0; i < 500; ++i) {
            Record r = loader.blank_record();
            r.set(0, "SO" + std::to_string(i));
            loader.add(r);
        }
        loader.finish();
        return testing::read_file(dir / "sp.dbf") + testing::read_file(dir / "SP.MDX");
    };
    ScratchFolder one, two;
    const std::string a = load(one.path());
    EXPECT_EQ(a, load(two.path()));
    const std::string dbf = testing::read_file(one / "sp.dbf");
    const std::string mdx = testing::read_file(one / "SP.MDX");
    // The year is stored as years since 1900, so 2001 is 101, followed by month and day. The date
    // must appear in the table header and in three places in the index.
    const std::string date = {101, 2, 3};
    EXPECT_EQ(dbf.substr(1, 3), date);
    EXPECT_EQ(mdx.substr(1, 3), date);
    EXPECT_EQ(mdx.substr(44, 3), date);
    EXPECT_EQ(mdx.substr(2048 + 257, 3), date);
}

TEST(WriteBatch, HoldsTheTableForItsWritesAndSyncsAtTheEnd) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP0"});
    Table table = Table::open(path);
    Table other = Table::open(path);
    {
        // While the batch lives, a second handle on the same file gets TableLocked when it
        // appends.
        Table::WriteBatch batch(table);
        for (int i = 1; i <= 2000; ++i)
            table.append(testing::station(table, "SP" + std::to_string(i)));
        table.remove(2);
        table.update(3, table.read(3), testing::station(table, "SQ2"));
        try {
            other.append(testing::station(other, "SR1"));
            ADD_FAILURE() << "appended during another handle's batch";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.code(), ErrorCode::TableLocked);
        }
        batch.commit();
    }
    other.append(testing::station(other, "SR1"));
    // One record plus 2000 appends gives 2001, and remove(2) leaves the count as it is. The other
    // handle's append after the commit makes 2002.
    EXPECT_EQ(table.record_count(), 2001u);
    EXPECT_EQ(other.record_count(), 2002u);
    const auto findings = check(path);
    for (const auto& f : findings) ADD_FAILURE() << f.text;
}

// Damage applied to a sound table, and the kind of finding it must produce.
struct CheckCase {
    const char* name;
    // Damages a sound five-record table through the paths of its two files.
    std::function<void(const std::filesystem::path& dbf, const std::filesystem::path& mdx)> damage;
    Finding::Kind kind;
    bool repaired_by_reindex;  // false: the table itself is damaged
};

// Lets gtest print a case by its name.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// Overwrites bytes at an offset and keeps the file's length.
void patch(const std::filesystem::path& file, size_t offset, const std::string& bytes) {
    std::string data = testing::read_file(file);
    data.replace(offset, bytes.size(), bytes);
    testing::write_file(file, data);
}

// Byte offset of the key of item i in the first leaf (the root of a one-leaf tree).
size_t root_key(const std::filesystem::path& mdx, size_t i) {
    // The root's page number times 512 gives its offset. Items of 16 bytes start 8 bytes into the
    // page, and the key starts 4 bytes into an item.
    return u32_at(testing::read_file(mdx), 2048) * 512 + 8 + i * 16 + 4;
}

// The table's offsets count from the 193-byte header in 91-byte records. 193 is the first record's
// flag byte, and 193 + 91 + 1 is the second record's callsign, so writing SP1 there duplicates the
// first. Byte 4 holds the record count: 4 leaves the fifth record uncounted, and 9 claims records
// the file lacks. root_key minus 12 is the start of the root page.
const CheckCase kCheckCases[] = {
    {"SwappedKeys",
     [](auto&, auto& mdx) {
         const std::string d = testing::read_file(mdx);
         // Minus 4 gives the start of each whole item, so the two entries trade places and the
         // keys fall out of order.
         const size_t a = root_key(mdx, 0) - 4, b = root_key(mdx, 1) - 4;
         std::string item_a = d.substr(a, 16), item_b = d.substr(b, 16);
         patch(mdx, a, item_b);
         patch(mdx, b, item_a);
     },
     Finding::Kind::Order, true},
    {"KeyBytesChanged", [](auto&, auto& mdx) { patch(mdx, root_key(mdx, 2) + 3, "Q"); },
     Finding::Kind::KeyMismatch, true},
    {"EntryPastTheRecords", [](auto&, auto& mdx) { patch(mdx, root_key(mdx, 0) - 4, "\x63"); },
     Finding::Kind::ExtraKey, true},
    // What dBASE itself leaves until the table is packed: a note, not a fault.
    {"DeletedButIndexed", [](auto& dbf, auto&) { patch(dbf, 193 + 91, "*"); },
     Finding::Kind::DeletedKey, true},
    // An append cut short before its count: the record is there, uncounted and unindexed.
    {"RecordPastTheCount", [](auto& dbf, auto&) { patch(dbf, 4, "\x04"); }, Finding::Kind::FileSize,
     true},
    {"KeyCountLowered", [](auto&, auto& mdx) { patch(mdx, root_key(mdx, 0) - 12, "\x04"); },
     Finding::Kind::MissingKey, true},
    {"FreeListOutside",
     [](auto&, auto& mdx) { patch(mdx, 36, std::string("\x00\x10\x00\x00", 4)); },
     Finding::Kind::Structure, true},
    {"LostBlock", [](auto&, auto& mdx) { patch(mdx, 32, "\x0A"); }, Finding::Kind::Structure, true},
    {"CountPastTheFile", [](auto& dbf, auto&) { patch(dbf, 4, "\x09"); }, Finding::Kind::FileSize,
     true},
    {"UnknownDeletionFlag", [](auto& dbf, auto&) { patch(dbf, 193, "X"); },
     Finding::Kind::RecordFlag, false},
    {"SameCallsignTwice", [](auto& dbf, auto&) { patch(dbf, 193 + 91 + 1, "SP1"); },
     Finding::Kind::DuplicateKey, false},
};

class CheckFinds : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckFinds, TheDamageAndReindexRepairsTheIndex) {
    ScratchFolder dir;
    // Five records make the one-leaf tree that root_key assumes.
    const auto path = testing::make_station_table(dir, {"SP1", "SP2", "SP3", "SP4", "SP5"});
    const auto mdx = dir / "stacje/SP.MDX";
    ASSERT_TRUE(check(path).empty());
    GetParam().damage(path, mdx);
    const auto findings = check(path);
    const bool found = std::any_of(findings.begin(), findings.end(),
                                   [](const Finding& f) { return f.kind == GetParam().kind; });
    EXPECT_TRUE(found);
    for (const auto& f : findings) EXPECT_FALSE(f.text.empty());
    // Damage to the table itself is only checked for being found, since reindex cannot repair it.
    if (!GetParam().repaired_by_reindex) return;
    reindex(path);
    const auto after = check(path);
    for (const auto& f : after) ADD_FAILURE() << f.text;
}

INSTANTIATE_TEST_SUITE_P(Check, CheckFinds, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// check takes no lock, so writers never wait for it. Another program's append in progress
// (its record past the count, the append lock held) looks like one that was cut short: check
// waits for a pass during which nobody wrote, and then finds the table sound.
TEST(CheckWhileAnotherProgramWrites, AnAppendInProgressIsNotCalledDamage) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1", "SP2", "SP3", "SP4", "SP5"});
    // The fifth record's key is in the index already, but it is not counted yet.
    patch(path, 4, "\x04");
    File writer(path, File::Mode::ReadWrite);
    locks::ByteLock append;
    // The append lock is held on a separate handle on the file, as a writer in mid-append holds
    // it.
    ASSERT_TRUE(append.acquire(writer.fd(), locks::kAppend, locks::Patience::Short));

    std::thread finishing([&] {
        // After 300 ms the count is restored and the lock released. check must wait for a quiet
        // pass after that to report nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        patch(path, 4, "\x05");
        append.release();
    });
    const auto findings = check(path);
    finishing.join();
    for (const auto& f : findings) ADD_FAILURE() << f.text;
}

TEST(Reindex, KeepsTheTagDefinitionAndTellsOthersTheIndexChanged) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP1", "SP2", "SP3"});
    Table other = Table::open(path);
    IndexCursor cursor = other.cursor(*other.find_tag("ZNAK"));
    ASSERT_TRUE(cursor.first());
    // Byte 20 of the tag header page is read before reindex, and the rebuild must change it.
    const uint8_t counter =
        static_cast<uint8_t>(testing::read_file(dir / "stacje/SP.MDX")[2048 + 20]);
    {
        Table table = Table::open(path);
        table.remove(2);
    }
    reindex(path);
    const std::string mdx = testing::read_file(dir / "stacje/SP.MDX");
    EXPECT_EQ(mdx[2048 + 8], 0x50);
    EXPECT_NE(static_cast<uint8_t>(mdx[2048 + 20]), counter);
    // The other handle reads the rebuilt file after refresh, and writes into it.
    other.refresh();
    // After refresh the old cursor moves on in the rebuilt tree: record 2 is gone, so record 3
    // follows record 1.
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.entry().recno, 3u);
    other.append(testing::station(other, "SP4"));
    EXPECT_EQ(testing::callsigns_in_order(other), (std::vector<std::string>{"SP1", "SP3", "SP4"}));
    EXPECT_TRUE(check(path).empty());
}

TEST(Reindex, BuildsAMissingOrUnreadableIndexFromATagDefinition) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP2", "SP1"});
    testing::write_file(dir / "stacje/SP.MDX", "garbage");
    EXPECT_THROW(Table::open(path), EDBEngineError);
    // The tag definition lived in the unreadable index, so reindex needs a TagSpec.
    EXPECT_THROW(reindex(path), EDBEngineError);  // the definition is gone with the file
    reindex(path, TagSpec{"ZNAK", "ZNAK", true});
    Table table = Table::open(path);
    EXPECT_EQ(testing::callsigns_in_order(table), (std::vector<std::string>{"SP1", "SP2"}));

    // A table that had no index at all gets one, and names it.
    ScratchFolder plain;
    // Created with no tag spec, the table has no index tag until reindex adds one.
    create(plain / "t.dbf", testing::station_fields());
    {
        Table t = Table::open(plain / "t.dbf");
        t.append(testing::station(t, "SQ9"));
        EXPECT_FALSE(t.find_tag("ZNAK"));
    }
    reindex(plain / "t.dbf", TagSpec{"ZNAK", "ZNAK", true});
    Table t = Table::open(plain / "t.dbf");
    EXPECT_EQ(testing::callsigns_in_order(t), std::vector<std::string>{"SQ9"});
    EXPECT_TRUE(check(plain / "t.dbf").empty());
}

}  // namespace
}  // namespace engine

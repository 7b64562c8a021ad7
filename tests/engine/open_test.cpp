// Opening tables: where the files are looked for, and what damaged files do. Every damaged
// file gives an engine error naming the file; none crashes, hangs or reads out of bounds.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_error.h"
#include "engine/table.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

// Little-endian two bytes, low byte first, as the table and index headers store them: u16(60000),
// which is 0xEA60, gives the bytes 0x60 then 0xEA.
std::string u16(uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// Little-endian four bytes: u32(301), which is 0x12D, gives 0x2D, 0x01, 0x00, 0x00.
std::string u32(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// Rewrites the whole file with bytes.size() bytes overwritten at offset, so the file keeps its
// length as long as offset plus the patch fits inside it.
void patch(const std::filesystem::path& file, size_t offset, const std::string& bytes) {
    std::string data = testing::read_file(file);
    data.replace(offset, bytes.size(), bytes);
    testing::write_file(file, data);
}

// Keeps the first size bytes; every case uses it only to shorten the file.
void truncate_to(const std::filesystem::path& file, size_t size) {
    std::string data = testing::read_file(file);
    data.resize(size);
    testing::write_file(file, data);
}

// The top byte is widened to uint32_t before the shift by 24, so a byte of 0x80 or more cannot
// push a bit into an int's sign. The whole file is read again on each call, so a lambda sees the
// file as earlier patches left it.
uint32_t u32_at(const std::filesystem::path& file, size_t offset) {
    const std::string d = testing::read_file(file);
    return static_cast<uint8_t>(d[offset]) | static_cast<uint8_t>(d[offset + 1]) << 8 |
           static_cast<uint8_t>(d[offset + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d[offset + 3])) << 24;
}

// Opens the table and reads everything reachable: records, both walks, a search.
void open_and_read_everything(const std::filesystem::path& path) {
    // Header damage throws here. Damage to records or index pages shows only when the loops below
    // reach them, so every case still gets its error.
    Table table = Table::open(path);
    // Record numbers start at 1 and run to record_count inclusive.
    for (uint32_t r = 1; r <= table.record_count(); ++r) table.read(r);
    // Without the tag, only the records are read.
    if (auto tag = table.find_tag("ZNAK")) {
        IndexCursor cursor = table.cursor(*tag);
        // The loops have empty bodies because moving the cursor is itself the read: every key
        // forward, then every key backward.
        for (bool more = cursor.first(); more; more = cursor.next()) {
        }
        for (bool more = cursor.last(); more; more = cursor.prior()) {
        }
        // A key that no record has makes the search descend the tree to a leaf.
        table.locate_case_insensitive(*tag, tag->key_field, "nobody");
    }
}

struct DamageCase {
    const char* name;
    bool index_file;  // damage SP.MDX instead of sp.dbf
    // Gets the path of whichever file index_file picks and damages it in place.
    std::function<void(const std::filesystem::path& file)> damage;
    ErrorCode expected;
};

// Makes gtest print the case by its name.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFiles, GiveAnEngineErrorNamingTheFile) {
    ScratchFolder dir;
    std::vector<std::string> callsigns;
    // Makes 300 records, SP1000 to SP1299, so RecordCountPastFile's 301 is one more than the file
    // holds.
    for (int i = 0; i < 300; ++i) callsigns.push_back("SP" + std::to_string(1000 + i));
    const auto path = testing::make_station_table(dir, callsigns);
    // The index sits beside sp.dbf in the stacje folder with an upper-case name. The table is
    // always what gets opened, but the error must name the damaged file.
    const auto file = GetParam().index_file ? dir / "stacje/SP.MDX" : path;
    GetParam().damage(file);
    try {
        open_and_read_everything(path);
        // Reached only if nothing threw.
        FAIL() << "no error";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), GetParam().expected) << e.what();
        const std::string message = e.what();
        EXPECT_NE(message.find("File: " + file.string()), std::string::npos) << message;
        // The message must not end with a newline after the file line.
        EXPECT_NE(message.back(), '\n');
    }
}

// The table cases patch dBASE header bytes: 0 version, 4 record count, 8 header length, 10 record
// length, 15 encryption flag, 29 language driver. Field descriptors start at 32 with the type at
// +11 and the length at +16. Here 193 is the header length and 91 the record length, so 193 + 91 *
// 10 + 5 ends five bytes into the eleventh record.
const DamageCase kDamageCases[] = {
    {"EmptyTable", false, [](auto& f) { truncate_to(f, 0); }, ErrorCode::HeaderCorrupt},
    {"TableCutInHeader", false, [](auto& f) { truncate_to(f, 20); }, ErrorCode::HeaderCorrupt},
    {"TableCutInDescriptors", false, [](auto& f) { truncate_to(f, 100); },
     ErrorCode::HeaderCorrupt},
    {"TableCutInRecords", false, [](auto& f) { truncate_to(f, 193 + 91 * 10 + 5); },
     ErrorCode::HeaderCorrupt},
    {"HeaderLengthPastFile", false, [](auto& f) { patch(f, 8, u16(60000)); },
     ErrorCode::HeaderCorrupt},
    {"HeaderLengthTooSmall", false, [](auto& f) { patch(f, 8, u16(40)); },
     ErrorCode::HeaderCorrupt},
    {"RecordLengthWrong", false, [](auto& f) { patch(f, 10, u16(92)); }, ErrorCode::HeaderCorrupt},
    {"RecordLengthZero", false, [](auto& f) { patch(f, 10, u16(0)); }, ErrorCode::HeaderCorrupt},
    // The header says two descriptors, the record length says five.
    {"DescriptorsCutByHeaderLength", false, [](auto& f) { patch(f, 8, u16(32 + 64 + 1)); },
     ErrorCode::HeaderCorrupt},
    {"FieldWiderThanRecord", false, [](auto& f) { patch(f, 32 + 16, std::string(1, '\xF0')); },
     ErrorCode::HeaderCorrupt},
    {"UnknownFieldType", false, [](auto& f) { patch(f, 32 + 11, "X"); }, ErrorCode::HeaderCorrupt},
    {"RecordCountPastFile", false, [](auto& f) { patch(f, 4, u32(301)); },
     ErrorCode::HeaderCorrupt},
    {"HugeRecordCount", false, [](auto& f) { patch(f, 4, u32(0xFFFFFFFF)); },
     ErrorCode::HeaderCorrupt},
    {"Level7Table", false, [](auto& f) { patch(f, 0, "\x04"); }, ErrorCode::HeaderCorrupt},
    {"FoxProTable", false, [](auto& f) { patch(f, 0, "\x30"); }, ErrorCode::HeaderCorrupt},
    {"EncryptedTable", false, [](auto& f) { patch(f, 15, "\x01"); }, ErrorCode::HeaderCorrupt},
    {"Cp852Table", false, [](auto& f) { patch(f, 29, "\x23"); }, ErrorCode::LanguageDriverUnknown},

    {"EmptyIndex", true, [](auto& f) { truncate_to(f, 0); }, ErrorCode::HeaderCorrupt},
    {"IndexCutInHeader", true, [](auto& f) { truncate_to(f, 1500); }, ErrorCode::HeaderCorrupt},
    {"Level7Index", true, [](auto& f) { patch(f, 0, "\x03"); }, ErrorCode::HeaderCorrupt},
    {"BlockSizeZero", true, [](auto& f) { patch(f, 20, u16(0) + u16(0)); },
     ErrorCode::HeaderCorrupt},
    {"BlockSizeInconsistent", true, [](auto& f) { patch(f, 22, u16(1000)); },
     ErrorCode::HeaderCorrupt},
    {"TooManyTags", true, [](auto& f) { patch(f, 28, u16(200)); }, ErrorCode::HeaderCorrupt},
    {"TagHeaderOutsideFile", true, [](auto& f) { patch(f, 544, u32(99998)); },
     ErrorCode::HeaderCorrupt},
    {"TagHeaderOffBlock", true, [](auto& f) { patch(f, 544, u32(5)); }, ErrorCode::HeaderCorrupt},
    {"KeyLengthZero", true, [](auto& f) { patch(f, 2048 + 12, u16(0)); }, ErrorCode::HeaderCorrupt},
    {"MaxKeysTooLarge", true, [](auto& f) { patch(f, 2048 + 14, u16(5000)); },
     ErrorCode::HeaderCorrupt},
    {"ItemShorterThanKey", true, [](auto& f) { patch(f, 2048 + 18, u16(8)); },
     ErrorCode::HeaderCorrupt},
    {"PageCountPastFileAndRootThere", true,
     [](auto& f) {
         // The root is placed below the claimed page count, so the header passes its checks. The
         // fault shows only when the root page past the file's end is read, which is why this case
         // gives IndexCorrupt.
         patch(f, 32, u32(100000));
         patch(f, 2048, u32(99000));
     },
     ErrorCode::IndexCorrupt},
    {"RootOffBlock", true, [](auto& f) { patch(f, 2048, u32(7)); }, ErrorCode::IndexCorrupt},
    {"RootInHeaderPages", true, [](auto& f) { patch(f, 2048, u32(2)); }, ErrorCode::IndexCorrupt},
    {"RootKeyCountTooLarge", true, [](auto& f) { patch(f, u32_at(f, 2048) * 512, u32(64)); },
     ErrorCode::IndexCorrupt},
    {"ChildKeyCountHuge", true,
     [](auto& f) {
         // Offset 2048 holds the root's page number, and pages are 512 bytes, so root * 512 is the
         // root page. The first child pointer lies 8 bytes into that page, and the child's first
         // four bytes are overwritten.
         const uint32_t root = u32_at(f, 2048);
         const uint32_t child = u32_at(f, root * 512 + 8);
         patch(f, child * 512, u32(0x7FFFFFFF));
     },
     ErrorCode::IndexCorrupt},
    {"ChildPointsAtRoot", true,
     [](auto& f) {
         // The root's first child is made the root itself, so a walk that followed it would loop
         // forever; it must end in an error instead.
         const uint32_t root = u32_at(f, 2048);
         patch(f, root * 512 + 8, u32(root));
     },
     ErrorCode::IndexCorrupt},
    {"ChildPointsPastFile", true,
     [](auto& f) {
         const uint32_t root = u32_at(f, 2048);
         patch(f, root * 512 + 8, u32(0x10000000));
     },
     ErrorCode::IndexCorrupt},
};

// Names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(Open, DamagedFiles, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenTable, MissingTableOrFolderIsAnEngineErrorWithTheAbsolutePath) {
    ScratchFolder dir;
    struct Case {
        std::filesystem::path path;
        ErrorCode code;
        const char* text;
    };
    // Creating stacje makes the first case a missing table rather than a missing folder. The third
    // case is a folder given where a table file is expected.
    std::filesystem::create_directories(dir / "stacje");
    const Case cases[] = {
        {dir / "stacje/sp.dbf", ErrorCode::TableNotFound, "Table does not exist."},
        {dir / "nowhere/sp.dbf", ErrorCode::FolderNotFound, "Directory does not exist."},
        {dir / "stacje", ErrorCode::TableNotFound, "Not a table file."},
    };
    for (const auto& c : cases) {
        try {
            Table::open(c.path);
            ADD_FAILURE() << "opened " << c.path;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.code(), c.code);
            // The whole message must be the fixed text, then a newline, then "File: " and the
            // absolute path.
            EXPECT_EQ(std::string(e.what()), std::string(c.text) + "\nFile: " + c.path.string());
        }
    }
}

TEST(OpenTable, RelativePathIsTakenFromTheWorkingDirectory) {
    ScratchFolder dir;
    testing::make_station_table(dir, {"SP9ABC"});
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    Table table = Table::open("stacje/sp.dbf");
    // The working directory is restored before path() is checked. The table therefore holds the
    // absolute path it resolved when it opened.
    std::filesystem::current_path(saved);
    EXPECT_EQ(table.path(), dir / "stacje/sp.dbf");
    EXPECT_EQ(testing::callsigns_in_order(table), std::vector<std::string>{"SP9ABC"});
}

TEST(OpenTable, IndexFileIsFoundInAnyLetterCaseAndTagsByAnyCase) {
    // Each spelling gets its own scratch folder; renaming SP.MDX to itself leaves the file as it
    // is.
    for (const char* name : {"sp.mdx", "Sp.Mdx", "SP.MDX"}) {
        ScratchFolder dir;
        const auto path = testing::make_station_table(dir, {"SP9ABC"});
        std::filesystem::rename(dir / "stacje/SP.MDX", dir / "stacje" / name);
        Table table = Table::open(path);
        EXPECT_EQ(table.index_path(), dir / "stacje" / name);
        EXPECT_FALSE(table.read_only());
        for (const char* tag : {"ZNAK", "znak", "Znak"}) EXPECT_TRUE(table.find_tag(tag)) << tag;
        EXPECT_FALSE(table.find_tag("ADRES"));
        // Field lookup ignores letter case as well.
        EXPECT_EQ(table.field_index("adres"), 1u);
        EXPECT_FALSE(table.field_index("NAZWA"));
    }
}

TEST(OpenTable, MissingIndexFileOpensWithoutTagsAndRefusesWrites) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP9ABC"});
    // With no index file the table opens read-only and has no tags, but its records are still
    // read.
    std::filesystem::remove(dir / "stacje/SP.MDX");
    Table table = Table::open(path);
    EXPECT_FALSE(table.find_tag("ZNAK"));
    EXPECT_TRUE(table.read_only());
    EXPECT_EQ(table.read(1).get(0), "SP9ABC");
    try {
        table.append(testing::station(table, "SQ1A"));
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::ReadOnlyTable);
        EXPECT_EQ(std::string(e.what()),
                  "Table is read only.\nThe production index file is "
                  "missing.\nTable: " +
                      path.string());
    }
}

// Reading, refreshing and locking a record leave both files byte for byte as they were.
TEST(OpenTable, OpeningWritesNothing) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP9ABC", "SQ5XYZ"});
    const std::string dbf = testing::read_file(path);
    const std::string mdx = testing::read_file(dir / "stacje/SP.MDX");
    {
        Table table = Table::open(path);
        testing::callsigns_in_order(table);
        table.refresh();
        table.lock_record(1);
    }
    EXPECT_EQ(testing::read_file(path), dbf);
    EXPECT_EQ(testing::read_file(dir / "stacje/SP.MDX"), mdx);
}

// Some writers leave the end-of-file byte off (it is optional for readers): every whole record
// still counts.
TEST(OpenTable, ATableWithoutTheEndOfFileByteOpensWithEveryRecord) {
    ScratchFolder dir;
    const auto path = testing::make_station_table(dir, {"SP9ABC", "SQ5XYZ", "SR1A"});
    // Cuts the file to the header plus exactly three records, dropping only the end-of-file byte.
    truncate_to(path, 193 + 3 * 91);
    Table table = Table::open(path);
    EXPECT_EQ(table.record_count(), 3u);
    EXPECT_EQ(testing::callsigns_in_order(table),
              (std::vector<std::string>{"SP9ABC", "SQ5XYZ", "SR1A"}));
    // A missing end-of-file byte does not make the table read-only.
    EXPECT_FALSE(table.read_only());
}

}  // namespace
}  // namespace engine

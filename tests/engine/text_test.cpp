// Text at the engine boundary: code page 1250 <-> UTF-8, letter case folding, and how a
// record's fields read and take values.
#include <gtest/gtest.h>

#include "engine/codepage1250.h"
#include "engine/engine_error.h"
#include "engine/table.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

TEST(CodePage1250, EveryDefinedByteRoundTripsThroughUtf8) {
    // Bytes the code page leaves without a character; they are skipped, and every other byte of
    // the 256 must come back unchanged.
    const std::string undefined = "\x81\x83\x88\x90\x98";
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        if (undefined.find(byte) != std::string::npos) continue;
        const std::string utf8 = cp1250::to_utf8(byte);
        const auto back = cp1250::from_utf8(utf8);
        // ASSERT stops at the first byte that fails to encode, so one broken mapping does not
        // flood the output with follow-on EQ failures.
        ASSERT_TRUE(back.ok()) << "byte " << b;
        EXPECT_EQ(back.bytes, byte) << "byte " << b;
    }
}

TEST(CodePage1250, PolishLettersMapToTheirBytes) {
    struct Case {
        const char* utf8;
        const char* bytes;
    };
    // Each case is checked both ways: from_utf8 must give exactly these bytes and to_utf8 must
    // give back exactly this text.
    const Case cases[] = {
        {"ąćęłńóśźż", "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"},
        {"ĄĆĘŁŃÓŚŹŻ", "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"},
        {"€„”–", "\x80\x84\x94\x96"},
    };
    for (const auto& c : cases) {
        const auto encoded = cp1250::from_utf8(c.utf8);
        EXPECT_TRUE(encoded.ok());
        EXPECT_EQ(encoded.bytes, c.bytes);
        EXPECT_EQ(cp1250::to_utf8(c.bytes), c.utf8);
    }
}

TEST(CodePage1250, ReportsCharactersItCannotHoldAndBrokenUtf8) {
    struct Case {
        std::string utf8;
        std::string unencodable;
        bool invalid;
    };
    // unencodable holds the character the code page cannot hold, whole even when it is four UTF-8
    // bytes as the emoji is. For broken UTF-8 it stays empty and invalid_utf8 is set instead.
    const Case cases[] = {
        {"SP9Ж", "Ж", false},       {"漢字", "漢", false},
        {"a😀", "😀", false},         {"ab\xC3", "", true},  // cut in the middle of a character
        {"\xC0\xAF", "", true},                            // overlong form of '/'
        {"\xED\xA0\x80", "", true},                        // a surrogate
    };
    for (const auto& c : cases) {
        const auto encoded = cp1250::from_utf8(c.utf8);
        // Both kinds of failure make ok() false, so a caller that only checks ok() refuses either.
        EXPECT_FALSE(encoded.ok()) << c.utf8;
        EXPECT_EQ(encoded.unencodable, c.unencodable) << c.utf8;
        EXPECT_EQ(encoded.invalid_utf8, c.invalid) << c.utf8;
    }
}

TEST(CodePage1250, FoldingMakesUpperAndLowerCaseLettersEqual) {
    // The letters reach beyond Polish to others the code page holds, so folding covers every cased
    // letter here, not only ASCII and Polish.
    const std::string upper = cp1250::from_utf8("ABCXYZĄĆĘŁŃÓŚŹŻŠŤŽÄÖÜČŘ").bytes;
    const std::string lower = cp1250::from_utf8("abcxyząćęłńóśźżšťžäöüčř").bytes;
    EXPECT_EQ(cp1250::fold(upper), lower);
    EXPECT_EQ(cp1250::fold(lower), lower);
    // Digits, punctuation, '*' and blanks stay as they are.
    const std::string other = "0123456789 /-*?.";
    EXPECT_EQ(cp1250::fold(other), other);
}

// Folding twice gives what folding once gives, so comparing folded bytes is stable. random_case
// relies on this when it looks for every byte with the same folded value.
TEST(CodePage1250, EveryFoldedByteIsAFixedPoint) {
    for (int b = 0; b < 256; ++b) {
        const uint8_t folded = cp1250::fold_table[b];
        EXPECT_EQ(cp1250::fold_table[folded], folded) << b;
    }
}

class RecordText : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty station table is made only so that records can be built from its field layout.
        auto path = testing::make_station_table(dir_, {});
        // Held in an optional because a Table comes only from Table::open and cannot be made
        // before SetUp runs.
        table_.emplace(Table::open(path));
    }
    ScratchFolder dir_;
    std::optional<Table> table_;
};

TEST_F(RecordText, BlankFieldsReadAsNullAndTextIsTrimmed) {
    Record r = table_->blank_record();
    EXPECT_FALSE(r.get(0).has_value());
    r.set(0, "SP9ABC");
    // Field 0 is 11 bytes wide: six characters plus five blanks of padding.
    EXPECT_EQ(r.raw_field(0), "SP9ABC     ");
    EXPECT_EQ(r.get(0), "SP9ABC");
    r.set(0, "");
    EXPECT_FALSE(r.get(0).has_value());
    // Text of blanks alone reads as null like the empty string, so a blank field and an unset one
    // cannot be told apart.
    r.set(0, "  ");
    EXPECT_FALSE(r.get(0).has_value());
    r.set(0, "A");
    r.set(0, std::nullopt);
    EXPECT_EQ(r.raw_field(0), std::string(11, ' '));
    // NUL padding left by other writers reads like blanks.
    r.set_raw_field(0, std::string("SP1\0\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(r.get(0), "SP1");
}

TEST_F(RecordText, LongTextIsCutToTheFieldWidthByCharacters) {
    Record r = table_->blank_record();
    // set returns true when it had to cut the text. "Małgorzata" takes 11 UTF-8 bytes, because ł
    // is two bytes, but it is 10 characters and fits field 2 uncut. "Małgorzatka" loses its last
    // letter, and "ŚLĄSK" in field 4 keeps three characters.
    EXPECT_FALSE(r.set(2, "Małgorzata"));  // exactly 10 characters, 11 UTF-8 bytes
    EXPECT_EQ(r.get(2), "Małgorzata");
    EXPECT_TRUE(r.set(2, "Małgorzatka"));
    EXPECT_EQ(r.get(2), "Małgorzatk");
    EXPECT_TRUE(r.set(4, "ŚLĄSK"));
    EXPECT_EQ(r.get(4), "ŚLĄ");
}

TEST_F(RecordText, CharacterOutsideTheCodePageIsRefusedAndNothingChanges) {
    Record r = table_->blank_record();
    r.set(1, "ul. Długa 1");
    try {
        // The message names the first character the code page lacks, and on its own line the field
        // it was meant for.
        r.set(1, "ул. Длинная 1");
        FAIL() << "no error";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.code(), ErrorCode::CharacterNotInCodePage);
        EXPECT_STREQ(e.what(), "Character not in the table's code page: 'у'.\nField: ADRES");
    }
    // The refused set leaves the earlier value in place.
    EXPECT_EQ(r.get(1), "ul. Długa 1");
    EXPECT_THROW(r.set(1, "bad \xC3"), EDBEngineError);
    // A character that would be cut off anyway is not looked at.
    EXPECT_TRUE(r.set(4, "KRKЖ"));
    EXPECT_EQ(r.get(4), "KRK");
}

TEST_F(RecordText, PolishTextSurvivesTheFile) {
    // Field 2 is filled by the station fixture, which gives the value checked below.
    Record r = testing::station(*table_, "SQ5ŻÓŁW");
    r.set(1, "ul. Źdźbła 5, 00-950 Łódź");
    const uint32_t recno = table_->append(r);
    Table reopened = Table::open(table_->path());
    const Record back = reopened.read(recno);
    EXPECT_EQ(back.get(0), "SQ5ŻÓŁW");
    EXPECT_EQ(back.get(1), "ul. Źdźbła 5, 00-950 Łódź");
    EXPECT_EQ(back.get(2), "Łukasz");
}

TEST(EngineErrorMessage, LinesAppearOnceWithoutTrailingBreakOrAsCode) {
    // The message repeats as a line and the table line comes twice. what() keeps each line once,
    // joined by line breaks, with no break at the end.
    EDBEngineError e(ErrorCode::KeyViolation, "Key violation.",
                     {"Table: /x/sp.dbf", "Key violation.", "Table: /x/sp.dbf"});
    EXPECT_STREQ(e.what(), "Key violation.\nTable: /x/sp.dbf");
    EXPECT_STREQ(e.class_name(), "EDBEngineError");
    EXPECT_EQ(e.code(), ErrorCode::KeyViolation);
    // With no message and no lines, what() shows the code in upper-case hex after '$'.
    EDBEngineError bare(static_cast<ErrorCode>(0x2b0c), std::vector<std::string>{});
    EXPECT_STREQ(bare.what(), "BDE error $2B0C");
}

// Throw sites name only the code: each code the engine raises has its one description, and an
// error made from the code starts with it.
TEST(EngineErrorMessage, EveryCodeHasItsDescription) {
    for (ErrorCode code : {ErrorCode::ReadError,
                           ErrorCode::WriteError,
                           ErrorCode::TableFull,
                           ErrorCode::HeaderCorrupt,
                           ErrorCode::IndexCorrupt,
                           ErrorCode::RecordCorrupt,
                           ErrorCode::RecordNotFound,
                           ErrorCode::TableNotFound,
                           ErrorCode::FolderNotFound,
                           ErrorCode::IndexNotFound,
                           ErrorCode::FieldNotFound,
                           ErrorCode::KeyViolation,
                           ErrorCode::RecordLocked,
                           ErrorCode::TableLocked,
                           ErrorCode::IndexLocked,
                           ErrorCode::LockFailed,
                           ErrorCode::ReadOnlyTable,
                           ErrorCode::AccessDenied,
                           ErrorCode::TableExists,
                           ErrorCode::IndexExists,
                           ErrorCode::FileExists,
                           ErrorCode::RecordDeleted,
                           ErrorCode::NotSupported,
                           ErrorCode::LanguageDriverUnknown,
                           ErrorCode::CharacterNotInCodePage,
                           ErrorCode::InvalidText,
                           ErrorCode::InvalidArgument,
                           ErrorCode::Interrupted,
                           ErrorCode::RecordSizeMismatch,
                           ErrorCode::InvalidDate,
                           ErrorCode::BatchAlreadyOpen}) {
        // Every listed code must have a description of more than one character ending in a period.
        // An error made from the code alone puts that description first, then its lines.
        const std::string_view text = description_of(code);
        EXPECT_TRUE(text.size() > 1 && text.back() == '.') << static_cast<int>(code);
        const EDBEngineError error(code, {"Table: /x/sp.dbf"});
        EXPECT_EQ(error.what(), std::string(text) + "\nTable: /x/sp.dbf");
    }
    // None alone has an empty description.
    EXPECT_EQ(description_of(ErrorCode::None), "");
    EXPECT_EQ(description_of(ErrorCode::RecordLocked), "Record locked by another user.");
}

}  // namespace
}  // namespace engine

/*
 * Tests the CSV reader and writer. read_csv and CsvReader return records carrying cells, a line
 * span, an error text and an ends_input mark. The tests show that a malformed record is reported
 * and reading goes on, while a record past the byte limit ends the input. Endless input is read
 * only about one record's worth. csv_cell and csv_line must write text that reads back to the same
 * cells.
 */
#include "tools/csv.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace tools {
namespace {

using Cells = std::vector<std::string>;

// `what` names the case in the trace, `text` is the input, and `records` holds the expected cells
// of each record in order.
struct ReadCase {
    const char* what;
    std::string text;
    std::vector<Cells> records;
};

TEST(CsvReading, SplitsRecordsAndUnquotesCells) {
    // Quotes hold commas and line breaks, a doubled quote stands for one quote, a leading byte
    // order mark is dropped, and empty lines are skipped. A bare CR and surrounding spaces stay in
    // the cell.
    const ReadCase cases[] = {
        {"plain", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"CRLF and no final break", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"empty cells", ",x,\n", {{"", "x", ""}}},
        {"quoted comma",
         "\"ul. Długa 1, 00-001 Warszawa\",b\n",
         {{"ul. Długa 1, 00-001 Warszawa", "b"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        {"line break inside quotes",
         "\"two\r\nlines\",x\ny,z\n",
         {{"two\r\nlines", "x"}, {"y", "z"}}},
        {"empty quoted cell", "\"\",a\n", {{"", "a"}}},
        {"byte order mark", "\xEF\xBB\xBFZNAK,IMIE\n", {{"ZNAK", "IMIE"}}},
        {"Polish letters", "SP9ŹX,Łukasz,Źródlana\n", {{"SP9ŹX", "Łukasz", "Źródlana"}}},
        {"empty lines skipped", "\n\r\na\n\nb\n\n", {{"a"}, {"b"}}},
        {"bare CR stays in the cell", "a\rb,c\n", {{"a\rb", "c"}}},
        {"spaces kept", " a , b \n", {{" a ", " b "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto records = read_csv(c.text);
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Every case here is well formed, so no record may carry an error.
            EXPECT_EQ(records[i].error, "");
            EXPECT_EQ(records[i].cells, c.records[i]);
        }
    }
}

TEST(CsvReading, NumbersRecordsByTheirFirstLine) {
    auto records = read_csv("\xEF\xBB\xBFh1,h2\n\"multi\nline\",x\n\nlast,y\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].line, 1u);
    EXPECT_EQ(records[1].line, 2u);
    EXPECT_EQ(records[2].line, 5u);
}

TEST(CsvReading, ReportsMalformedRecordAndGoesOn) {
    struct Case {
        const char* text;
        std::size_t bad_line;
    };
    // After a bad record, reading resumes at the next line, so the third record comes back intact.
    const Case cases[] = {
        {"ok,1\nab\"c,2\nok,3\n", 2},    // quote inside an unquoted cell
        {"ok,1\n\"ab\"c,2\nok,3\n", 2},  // text after a closing quote
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto records = read_csv(c.text);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_NE(records[1].error, "");
        EXPECT_EQ(records[1].line, c.bad_line);
        EXPECT_EQ(records[2].error, "");
        EXPECT_EQ(records[2].cells, (Cells{"ok", "3"}));
    }
}

TEST(CsvReading, ReportsUnclosedQuoteAtEnd) {
    auto records = read_csv("a,b\n\"never closed,x\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].line, 2u);
    EXPECT_NE(records[1].error, "");
}

TEST(CsvReading, ReportsTheLinesAnUnclosedQuoteSwallowed) {
    auto records = read_csv("a,b\nok,1\n\"stray,2\nx,3\ny,4\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].line, 3u);
    EXPECT_EQ(records[2].last_line, 5u);
    EXPECT_NE(records[2].error.find("line 3 is not closed: lines 3 to 5"), std::string::npos)
        << records[2].error;
}

TEST(CsvReading, EndsAtARecordLongerThanTheLimitAndSaysWhereItBegan) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t bad_line;
        std::string says;
    };
    const Case cases[] = {
        {"long line", "a,b\n" + std::string(40, 'x') + "\nc,d\n", 2, "longer than 32 bytes"},
        {"long line after a quote error", "a,b\nx\"" + std::string(40, 'x') + "\nc,d\n", 2,
         "longer than 32 bytes"},
        {"stray quote over many lines", "a,b\nc,\"x\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n",
         2, "(lines 2 to 12): the quote that opens a cell on line 2 is not closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument is the byte limit. Only two records are expected: once a record is
        // too long, reading stops and "c,d" is never returned.
        auto records = read_csv(c.text, 32);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].cells, (Cells{"a", "b"}));
        EXPECT_EQ(records[1].line, c.bad_line);
        EXPECT_TRUE(records[1].ends_input);
        EXPECT_TRUE(records[1].cells.empty());
        EXPECT_NE(records[1].error.find(c.says), std::string::npos) << records[1].error;
    }
}

// Endless zero bytes, counting how many were taken.
class ZeroStream : public std::streambuf {
  public:
    std::size_t taken() const { return taken_; }

  protected:
    int_type underflow() override {
        // Each refill offers another 4096 zero bytes and adds them to taken_; returning a zero
        // byte, not EOF, means the input never ends.
        setg(zeros_, zeros_, zeros_ + sizeof zeros_);
        taken_ += sizeof zeros_;
        return 0;
    }

  private:
    char zeros_[4096] = {};
    std::size_t taken_ = 0;
};

TEST(CsvReading, EndlessInputStopsAfterOneRecordsWorth) {
    ZeroStream zeros;
    std::istream in(&zeros);
    CsvReader reader(in);
    auto record = reader.next();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->ends_input);
    // The reader may take up to 8192 bytes beyond kMaxRecordBytes before it gives up.
    EXPECT_LE(zeros.taken(), CsvReader::kMaxRecordBytes + 8192);
    // After a record marked ends_input, next() returns nothing.
    EXPECT_FALSE(reader.next());
}

TEST(CsvReading, KeepsOnlyTheCellsAskedForButCountsThemAll) {
    // 10000 commas make 10001 empty cells on the second line.
    std::istringstream in("h1,h2\n" + std::string(10000, ',') + "\n1,2\n");
    CsvReader reader(in);
    ASSERT_EQ(reader.next()->cells, (Cells{"h1", "h2"}));
    // After keep_cells(2), only the first two cells are stored, while cell_count still counts them
    // all.
    reader.keep_cells(2);
    auto commas = reader.next();
    EXPECT_EQ(commas->cells.size(), 2u);
    EXPECT_EQ(commas->cell_count, 10001u);
    auto row = reader.next();
    EXPECT_EQ(row->cells, (Cells{"1", "2"}));
    EXPECT_EQ(row->cell_count, 2u);
}

TEST(CsvWriting, QuotesOnlyWhatNeedsIt) {
    struct Case {
        std::string cell, written;
    };
    // Only a comma, a quote, LF or CR forces quoting, and quotes inside are doubled. Empty cells
    // and non-ASCII letters are written bare.
    const Case cases[] = {
        {"SP9ABC", "SP9ABC"},
        {"", ""},
        {"Kraków", "Kraków"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_cell(c.cell), c.written) << c.cell;
}

TEST(CsvWriting, ReadsBackWhatItWrote) {
    const Cells cells = {"SP9ŹX", "ul. \"Długa\" 1, 31-042 Kraków", "", "a\r\nb", ",", "\""};
    // csv_line ends each record, so two concatenated lines read back as two records. The cells
    // include a lone comma, a lone quote and a CRLF, which must survive the round trip.
    auto records = read_csv(csv_line(cells) + csv_line({"x"}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].cells, cells);
    EXPECT_EQ(records[1].cells, Cells{"x"});
}

}  // namespace
}  // namespace tools

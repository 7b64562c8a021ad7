// The search that seeks the case forms of the text gives the answer of the scan of every key,
// on tables as other programs leave them: callsigns in mixed case with Polish letters,
// duplicates differing in case (and, in a tag that allows them, equal ones), deleted records
// whose keys stay, keys their records no longer hold, entries past the record count, keys
// padded with NULs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/byte_order.h"
#include "engine/codepage1250.h"
#include "engine/key_compare.h"
#include "engine/record_batch.h"
#include "engine/table.h"
#include "engine/table_admin.h"
#include "fixture.h"

namespace engine {
namespace {

using testing::ScratchFolder;

// Few characters, so that many callsigns are case forms of one another.
const std::vector<std::string> kCharacters = {"S", "s", "P", "p", "Ł", "ł", "Ż", "ż", "Ą", "ą",
                                              "Š", "š", "Ľ", "ľ", "ß", "1", "2", "/", " "};

std::string random_text(std::mt19937& random, size_t max_length) {
    std::string out;
    const size_t length = std::uniform_int_distribution<size_t>(0, max_length)(random);
    for (size_t i = 0; i < length; ++i)
        out +=
            kCharacters[std::uniform_int_distribution<size_t>(0, kCharacters.size() - 1)(random)];
    return out;
}

// The text with each letter's case chosen at random, as a user might type it.
std::string random_case(std::mt19937& random, const std::string& utf8) {
    std::string bytes = cp1250::from_utf8(utf8).bytes;
    for (char& c : bytes) {
        const uint8_t folded = cp1250::fold_table[static_cast<uint8_t>(c)];
        for (int b = 1; b < 256; ++b)
            if (cp1250::fold_table[b] == folded && random() % 2) c = static_cast<char>(b);
    }
    return cp1250::to_utf8(bytes);
}

struct Files {
    std::string dbf;
    std::string mdx;
    uint32_t header_length() const { return get_u16(dbf, 8); }
    uint32_t record_length() const { return get_u16(dbf, 10); }
    size_t record_at(uint32_t recno) const {
        return header_length() + size_t{recno - 1} * record_length();
    }
};

// A table of `count` random stations in a tag that is unique or not, then changed behind the
// engine's back the way other programs leave a table.
std::filesystem::path make_table(const ScratchFolder& dir, std::mt19937& random, uint32_t count,
                                 bool unique, std::vector<std::string>& callsigns) {
    const auto path = dir / "stacje/sp.dbf";
    std::filesystem::create_directories(path.parent_path());
    create(path, testing::station_fields(), TagSpec{"ZNAK", "ZNAK", unique});
    uint32_t stored = 0;  // a unique tag refuses the second of a key
    {
        Table table = Table::open(path);
        RecordBatch batch(table.blank_record().layout());
        for (uint32_t i = 0; i < count; ++i) {
            // Some copies of earlier callsigns, in another case or the same.
            std::string callsign = !callsigns.empty() && random() % 4 == 0
                                       ? random_case(random, callsigns[random() % callsigns.size()])
                                       : random_text(random, 6);
            callsigns.push_back(callsign);
            batch.add(testing::station(table, callsign));
        }
        std::vector<uint32_t> recnos;
        table.append_all(batch, recnos);
        stored = table.record_count();
        for (int i = 0; i < 20; ++i) table.remove(1 + random() % stored);  // keys taken away
    }

    Files files{testing::read_file(path), testing::read_file(dir / "stacje/SP.MDX")};
    for (int i = 0; i < 40; ++i) {  // deleted records whose keys stay in the index
        files.dbf[files.record_at(1 + random() % stored)] = '*';
    }
    for (int i = 0; i < 20; ++i) {  // a record changed by a program that did not index it
        const std::string other = cp1250::from_utf8(random_text(random, 6)).bytes;
        std::string field(11, ' ');
        field.replace(0, other.size(), other);
        files.dbf.replace(files.record_at(1 + random() % stored) + 1, 11, field);
    }
    for (int i = 0; i < 30; ++i) {  // keys padded with NULs instead of blanks
        const std::string key =
            normalized_key(cp1250::from_utf8(callsigns[random() % callsigns.size()]).bytes, 11);
        const size_t at = files.mdx.find(key);
        const size_t text = key.find_last_not_of(' ') + 1;
        if (at != std::string::npos)
            for (size_t k = text; k < key.size(); ++k) files.mdx[at + k] = '\0';
    }
    // The last records' entries past the count: an append cut short before its count.
    put_u32(files.dbf, 4, stored - 5);
    testing::write_file(path, files.dbf);
    testing::write_file(dir / "stacje/SP.MDX", files.mdx);
    return path;
}

TEST(SearchByCaseForms, GivesTheScansAnswerOnTablesOtherProgramsWrote) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        for (const bool unique : {true, false}) {
            ScratchFolder dir;
            std::mt19937 random(seed);
            std::vector<std::string> callsigns;
            const auto path = make_table(dir, random, 1500, unique, callsigns);
            Table table = Table::open(path);
            const TagHandle tag = *table.find_tag("ZNAK");

            std::vector<std::string> queries = {"",   " ",           "ß",           "SS",
                                                "śś", "12345678901", "123456789012"};
            for (int i = 0; i < 300; ++i) {
                const std::string& stored = callsigns[random() % callsigns.size()];
                queries.push_back(random_case(random, stored));
                queries.push_back(random_case(random, stored) + "  ");
                queries.push_back(random_text(random, 12));
            }
            size_t found = 0;
            for (const auto& query : queries) {
                const auto expected = table.scan_case_insensitive(tag, 0, query);
                EXPECT_EQ(table.locate_case_insensitive(tag, 0, query), expected)
                    << "seed " << seed << (unique ? " unique" : "") << " '" << query << "'";
                found += expected.has_value();
            }
            // Both answers are common, so both paths of the search were taken.
            EXPECT_GT(found, queries.size() / 10) << seed;
            EXPECT_GT(queries.size() - found, queries.size() / 10) << seed;
        }
    }
}

}  // namespace
}  // namespace engine

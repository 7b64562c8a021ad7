#pragma once

#include <string>
#include <string_view>

// Entry points shared by the fuzzers and by the test that replays their corpus: each takes the
// bytes of one file, puts them where the engine expects a table, and drives every reader and
// writer over it. Engine errors are the expected answer to bad bytes and are swallowed; any
// other exception, a crash, a hang or a sanitizer report is a bug.
namespace engine::fuzzing {

// `bytes` is a table file (sp.dbf) without an index.
void exercise_table(std::string_view bytes);
// `bytes` is the production index (SP.MDX) of a small, sound station table.
void exercise_index(std::string_view bytes);
// `bytes` holds both files, both hostile: a little-endian uint32 N (its low 31 bits taken modulo
// the length of the rest; its top bit pads both files with a 64 MiB hole), then the table file's
// N bytes, then the index file.
void exercise_pair(std::string_view bytes);

// Seeds. A sound station table of `count` stations and the index the engine builds for it;
// exercise_index pairs its bytes with the table of 150.
struct StationFiles {
    std::string table;
    std::string index;
};
StationFiles station_files(int count);
// A sound index of the table of 150 five levels deep, with leaves of eight keys and branches
// of two or three children: room for mutation to make branches share subtrees.
std::string deep_station_index();
// The input exercise_pair reads as these two files.
std::string pair_input(std::string_view table, std::string_view index);

}  // namespace engine::fuzzing

#pragma once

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

}  // namespace engine::fuzzing

#pragma once

#include <string_view>

// Entry point shared by the CSV fuzzer and the test that replays its corpus: reads the bytes
// as an imported CSV file is read, and checks what the reader promises: records in line order,
// nothing after an error that ended the input, no more cells kept than asked for, no record
// longer than the limit, well-formed records that write back to the same cells, and printable()
// output without control characters. A broken promise throws std::logic_error.
namespace tools::fuzzing {

void exercise_csv(std::string_view bytes);

}  // namespace tools::fuzzing

// libFuzzer target: bytes as a CSV file to import.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/tools/exercise_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tools::fuzzing::exercise_csv({reinterpret_cast<const char*>(data), size});
    return 0;
}

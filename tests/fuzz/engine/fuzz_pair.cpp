// libFuzzer target: bytes as a table file and its production index, both hostile.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/engine/exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::fuzzing::exercise_pair({reinterpret_cast<const char*>(data), size});
    return 0;
}

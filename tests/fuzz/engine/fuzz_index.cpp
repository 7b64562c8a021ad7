// libFuzzer target: bytes as the production index (SP.MDX) of a sound station table.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/engine/exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::fuzzing::exercise_index({reinterpret_cast<const char*>(data), size});
    return 0;
}

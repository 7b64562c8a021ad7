#pragma once

#include <cstdint>
#include <filesystem>

#include "tests/support/scratch_folder.h"

namespace bench {

// The sample station table of `count` stations for `seed`, made once and kept under the build
// folder's bench-data/ for later runs. Returns the path of its .dbf (…/stacje/sp.dbf).
std::filesystem::path cached_sample_table(std::uint64_t count, std::uint64_t seed = 1);

// A private copy of a cached table, for benchmarks that write; removed with the object.
class TableCopy {
  public:
    explicit TableCopy(const std::filesystem::path& dbf);
    const std::filesystem::path& dbf() const { return dbf_; }

  private:
    // On disk: writes are measured with what a disk costs.
    test_support::ScratchFolder dir_;
    std::filesystem::path dbf_;
};

}  // namespace bench

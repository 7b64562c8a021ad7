#include "engine/write_state.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/engine_error.h"
#include "engine/locks.h"
#include "engine/table_core.h"

namespace engine {

namespace {

void stat_into(int fd, int64_t& size, int64_t& changed) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw EDBEngineError(ErrorCode::ReadError, std::string(std::strerror(errno)) + ".", {});
    size = st.st_size;
    changed = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

WriteState write_state_of(detail::TableCore& table) {
    WriteState state;
    const int dbf = table.table_file().fd();
    state.writer_at_work = locks::held_elsewhere(dbf, locks::kAppend);
    stat_into(dbf, state.files[0], state.files[1]);
    if (table.has_index()) {
        const int mdx = table.index().file().fd();
        state.writer_at_work = state.writer_at_work || locks::held_elsewhere(mdx, locks::kIndex);
        stat_into(mdx, state.files[2], state.files[3]);
    }
    return state;
}

}  // namespace engine

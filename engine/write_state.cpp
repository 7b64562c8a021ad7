#include "engine/write_state.h"

#include "engine/locks.h"
#include "engine/table_core.h"

namespace engine {

namespace {

void stat_into(const File& file, int64_t& size, int64_t& changed) {
    const struct stat st = file.status();
    size = st.st_size;
    changed = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

WriteState write_state_of(detail::TableCore& table) {
    WriteState state;
    const File& dbf = table.table_file();
    state.open_elsewhere = locks::whole_file_held_elsewhere(dbf.fd());
    state.writer_at_work = !state.open_elsewhere && locks::held_elsewhere(dbf.fd(), locks::kAppend);
    stat_into(dbf, state.files[0], state.files[1]);
    if (table.has_index()) {
        const File& mdx = table.index().file();
        state.writer_at_work =
            state.writer_at_work || (locks::held_elsewhere(mdx.fd(), locks::kIndex) &&
                                     !locks::whole_file_held_elsewhere(mdx.fd()));
        stat_into(mdx, state.files[2], state.files[3]);
    }
    return state;
}

}  // namespace engine

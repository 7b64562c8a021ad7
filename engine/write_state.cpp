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
    // Readers hold the index byte shared; only an exclusive holder is a writer. A lock over
    // the whole file is another program having the table open, no append in progress.
    state.open_elsewhere = locks::whole_file_held_elsewhere(dbf.fd());
    state.writer_at_work =
        !state.open_elsewhere && locks::held_exclusively_elsewhere(dbf.fd(), locks::kAppend);
    stat_into(dbf, state.files[0], state.files[1]);
    state.headers.resize(DbfHeader::kFileHeaderSize);
    state.headers.resize(dbf.read_at(0, state.headers.data(), state.headers.size()));
    if (table.has_index()) {
        const File& mdx = table.index().file();
        state.writer_at_work =
            state.writer_at_work || (locks::held_exclusively_elsewhere(mdx.fd(), locks::kIndex) &&
                                     !locks::whole_file_held_elsewhere(mdx.fd()));
        stat_into(mdx, state.files[2], state.files[3]);
        state.headers += table.index().stamp_on_disk().bytes;
    }
    return state;
}

}  // namespace engine

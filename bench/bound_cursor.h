#pragma once

#include <filesystem>

#include "station/data_link.h"
#include "station/data_source.h"
#include "station/table.h"

namespace bench {

// Rows of the record window in the benchmarks: about what the program's grid shows.
inline constexpr int kWindowRows = 20;

// A record cursor with a data source and one bound control showing kWindowRows rows, as the
// program's window has them; opening it fills the record window.
struct BoundCursor {
    explicit BoundCursor(const std::filesystem::path& dbf) {
        table.TableName = dbf.string();
        source.SetDataSet(&table);
        grid.SetBufferCount(kWindowRows);
        grid.SetDataSource(&source);
    }
    // Opens the table: the first kWindowRows stations are read into the window.
    void open() { table.Open(); }

    station::TTable table;
    station::TDataSource source;
    station::TDataLink grid;
};

}  // namespace bench

#pragma once

#include <string>

#include "platform/accessible.h"

namespace ui::data {

class TDBGrid;

// One cell of the record grid as a screen reader sees it: a table cell (or, in row -1, a
// column header) whose name is the text it shows. Made when first asked for; it reads the grid
// afresh each time, so it never shows an old record.
class GridCellAccessible : public platform::a11y::Node {
  public:
    GridCellAccessible(const TDBGrid& grid, int row, int column)
        : grid_(grid), row_(row), column_(column) {}

    platform::a11y::Role accessible_role() const override;
    std::string accessible_name() const override;
    platform::a11y::StateSet accessible_states() const override;
    gfx::Rect accessible_bounds() const override;
    platform::a11y::Node* accessible_parent() const override;
    std::uint32_t accessible_parts() const override { return platform::a11y::kTableCell; }
    platform::a11y::Node* accessible_table() const override { return accessible_parent(); }
    int accessible_cell_row() const override { return row_; }
    int accessible_cell_column() const override { return column_; }
    void accessible_request(const platform::a11y::Request& request) override;

  private:
    const TDBGrid& grid_;
    int row_;
    int column_;
};

}  // namespace ui::data

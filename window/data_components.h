#pragma once

#include "station/data_source.h"
#include "station/table.h"
#include "ui/component.h"

namespace window {

// The table of the design as a component of the form: it opens when the design has been read
// completely (its stored Active setting), so every bound control is connected by then, and it
// closes, without posting, when the form destroys it.
class TableComponent : public ui::TComponent {
  public:
    explicit TableComponent(ui::TComponent* owner) : ui::TComponent(owner) {}
    station::TTable table;
    bool Active = true;

  protected:
    void Loaded() override {
        if (Active) table.Open();
    }
};

// The data source of the design as a component of the form.
class DataSourceComponent : public ui::TComponent {
  public:
    explicit DataSourceComponent(ui::TComponent* owner) : ui::TComponent(owner) {}
    station::TDataSource source;
};

}  // namespace window

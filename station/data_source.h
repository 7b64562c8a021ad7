#pragma once

#include <functional>
#include <string>
#include <vector>

#include "station/data_event.h"

namespace station {

class TDataLink;
class TField;
class TTable;

// Connects one table to the controls bound to it and hands them its notifications.
class TDataSource {
  public:
    explicit TDataSource(std::string name = "DataSource1");
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    const std::string& Name() const { return name_; }

    TTable* DataSet() const { return data_set_; }
    void SetDataSet(TTable* table);

    // A bound control starting to take input puts a browsing, modifiable table into edit state.
    bool AutoEdit = true;
    // A disabled source passes no notifications on.
    bool Enabled = true;

    // Automatic edit, as bound controls ask for it.
    void Edit();

    // The source's own events: fire with the notifications of the same name.
    std::function<void(TDataSource&)> OnStateChange;
    std::function<void(TDataSource&, const TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnUpdateData;

    // Largest record window any link asks for.
    int RequestedRows() const;

    // implementation details follow
    void Notify(TDataEvent event, const DataEventInfo& info);
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

  private:
    std::string name_;
    TTable* data_set_ = nullptr;
    std::vector<TDataLink*> links_;
};

}  // namespace station

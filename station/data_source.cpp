/*
 * Sits between one table and its bound links. It registers itself with the table and keeps the
 * list of links. It relays each cursor notification first to the links, then to its own callbacks.
 * Whenever a link joins or leaves, it has the table recount its window size.
 */
#include "station/data_source.h"

#include <algorithm>

#include "station/data_link.h"
#include "station/table.h"

namespace station {

TDataSource::TDataSource(std::string name) : name_(std::move(name)) {}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    // Each link's SetDataSource(nullptr) calls RemoveLink, which erases from links_, so the loop
    // walks a copy.
    for (auto* link : std::vector(links_)) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TTable* table) {
    if (table == data_set_) return;
    if (data_set_) data_set_->RemoveDataSource(this);
    data_set_ = table;
    if (data_set_) data_set_->AddDataSource(this);
}

void TDataSource::Edit() {
    // Only a browsing table is switched; a table already in edit or insert state is left as it is.
    if (AutoEdit && data_set_ && data_set_->State() == TDataSetState::dsBrowse) data_set_->Edit();
}

int TDataSource::RequestedRows() const {
    // Starting at 1 means a source with no links still asks for one row.
    int rows = 1;
    for (auto* link : links_) rows = std::max(rows, link->BufferCount());
    return rows;
}

void TDataSource::Notify(TDataEvent event, const DataEventInfo& info) {
    if (!Enabled) return;
    // A control may unbind itself while handling a notice: walk a copy.
    for (auto* link : std::vector(links_)) {
        // A link that an earlier link's handler removed is skipped, so it is not called after it
        // was unbound.
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->DataEvent(event, info);
    }
    switch (event) {
        case TDataEvent::StateChange:
            if (OnStateChange) OnStateChange(*this);
            break;
        case TDataEvent::RecordChange:
        case TDataEvent::DataSetChange:
        case TDataEvent::DataSetScroll:
            if (OnDataChange) OnDataChange(*this, nullptr);
            break;
        case TDataEvent::FieldChange:
            if (OnDataChange) OnDataChange(*this, info.field);
            break;
        case TDataEvent::UpdateRecord:
            if (OnUpdateData) OnUpdateData(*this);
            break;
        // CheckBrowseMode reaches only the links; the source has no event of its own for it.
        case TDataEvent::CheckBrowseMode:
            break;
    }
}

void TDataSource::AddLink(TDataLink* link) {
    links_.push_back(link);
    if (data_set_) data_set_->UpdateBufferCount();
}

void TDataSource::RemoveLink(TDataLink* link) {
    // std::erase removes every copy of the pointer.
    std::erase(links_, link);
    if (data_set_) data_set_->UpdateBufferCount();
}

}  // namespace station

#pragma once

#include <functional>
#include <utility>

#include "station/data_link.h"

namespace ui::data {

// The data link a data-aware control holds: it hands every notice of the cursor to the
// control's own handler, so the control keeps its reaction with the rest of its code.
class ControlLink final : public station::TDataLink {
  public:
    using Handler = std::function<void(station::TDataEvent, const station::DataEventInfo&)>;

    explicit ControlLink(Handler handler) : handler_(std::move(handler)) {}

    void DataEvent(station::TDataEvent event, const station::DataEventInfo& info) override {
        handler_(event, info);
    }

  private:
    Handler handler_;
};

}  // namespace ui::data

#pragma once

#include <string>

#include "ui/event_types.h"

namespace ui {

// One command of a shortcut menu. The caption marks its accelerator letter with "&"; a caption
// of "-" makes the item a separator line.
struct TMenuItem {
    std::string Caption;
    bool Enabled = true;
    TNotifyEvent OnClick;

    bool IsSeparator() const { return Caption == "-"; }
};

// The line between groups of items.
inline const TMenuItem kMenuSeparator{"-", true, {}};

}  // namespace ui

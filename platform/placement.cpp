#include <algorithm>

#include "platform/backend.h"

namespace platform {

gfx::Point centred_position(gfx::Size desktop, gfx::Size window) {
    // Integer division truncates; a window larger than the desktop goes to 0 rather than off
    // the top-left edge, where its caption bar could not be grabbed.
    return {std::max(0, (desktop.width - window.width) / 2),
            std::max(0, (desktop.height - window.height) / 2)};
}

}  // namespace platform

#pragma once

#include "gfx/canvas.h"

namespace resources {

// The program icon: a grey dish antenna on a blue ground inside a red border, 32 x 32 pixels
// in the 16 colours of the classic palette.
gfx::Image ProgramIcon();

}  // namespace resources

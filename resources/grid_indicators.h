#pragma once

#include "gfx/canvas.h"

namespace resources {

// The pictures the record grid puts in the indicator cell of the current row, one per state of
// the table: black on white, white meaning transparent.
enum class GridIndicator { Browse, Edit, Insert };

inline constexpr int kGridIndicatorWidth = 6;
inline constexpr int kGridIndicatorHeight = 11;
// Pixels of this colour are left out when a picture is drawn.
inline constexpr gfx::Color kGridIndicatorTransparent = gfx::clWhite;

// Browse: a solid right-pointing triangle; edit: an I-beam; insert: an asterisk.
const gfx::Image& GridIndicatorImage(GridIndicator which);

}  // namespace resources

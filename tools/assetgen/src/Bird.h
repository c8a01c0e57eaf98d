// The play-along bird, for previews.
#pragma once

#include <cairo.h>

namespace assetgen {

// Draws the bird with skin `skin` (1..8) in its setup pose, its root at the
// origin and y pointing up the screen, the symbol slots shown.
void drawBirdSetupPose(cairo_t* cr, int skin);

}  // namespace assetgen

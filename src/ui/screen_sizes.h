// Arithmetic on screen sizes: a size or place multiplied by the scale is
// truncated toward zero; thresholds and drawing gaps multiplied by it are
// rounded to the nearest integer, an exact half to the even neighbour.
#pragma once

#include <cmath>

namespace ui {

inline int ScaledSize(double scale, int designed) { return static_cast<int>(scale * designed); }

// std::nearbyint rounds in the current rounding mode, which is to nearest,
// halves to even; std::lround would round halves away from zero.
inline int ScaledGap(double scale, int designed) { return static_cast<int>(std::nearbyint(scale * designed)); }

}  // namespace ui

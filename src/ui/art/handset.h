// The About window's picture: a telephone handset on a raised square tile,
// 32 x 32 pixels in the 16 colours of the standard palette.
#pragma once

#include <QImage>

namespace art {

inline constexpr int kHandsetSize = 32;

QImage HandsetTile();

}  // namespace art

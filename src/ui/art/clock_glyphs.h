// The 13 glyphs of the clock face, 16 x 21, in the manner of a seven-segment
// display: lit segments light blue with a white middle line, unlit ones dark
// blue-grey, on black. 0 to 9 the digits, 10 a colon, 11 AM lit above PM
// dimmed, 12 AM dimmed above PM lit.
#pragma once

#include <QImage>

namespace art {

inline constexpr int kClockGlyphWidth = 16;
inline constexpr int kClockGlyphHeight = 21;
inline constexpr int kClockGlyphCount = 13;

QImage ClockGlyph(int index);

}  // namespace art

// What the program asks of the screen and its look: its logical pixels per
// inch and the font that stands in for the designed "MS Sans Serif".
#pragma once

#include <QFont>

#include <optional>

namespace widgets {

// The screen's logical pixels per inch; 96 where the platform has no such notion.
int ScreenPixelsPerInch();
// Tests fix the value so that scaling is checked exactly; nothing gives the platform's back.
void SetScreenPixelsPerInch(std::optional<int> ppi);

// The designed font's height in pixels on a screen of `ppi` pixels per inch.
int DesignFontPixels(int ppi);
// A sans-serif font with Cyrillic letters, 8 points high as designed, sized
// for the screen: 11 pixels at 96 pixels per inch, so that the text grows
// with the window, which the program scales itself.
QFont DesignFont();

}  // namespace widgets

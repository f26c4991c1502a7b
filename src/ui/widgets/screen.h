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

// A sans-serif font with Cyrillic letters, 11 pixels high, as designed.
QFont DesignFont();

}  // namespace widgets

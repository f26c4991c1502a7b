// The application-wide cursor: the hourglass shown over every window while a
// long operation blocks the program, and the default one.
#pragma once

namespace widgets {

enum class TCursor { crDefault, crHourGlass };

void SetScreenCursor(TCursor cursor);
TCursor ScreenCursor();
// How many times the hourglass has been put up since the program started.
int HourGlassShowings();

// Shows the hourglass and puts the default cursor back on the way out,
// also when an error leaves the operation early.
class HourGlass {
public:
    HourGlass() { SetScreenCursor(TCursor::crHourGlass); }
    ~HourGlass() { SetScreenCursor(TCursor::crDefault); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

}  // namespace widgets

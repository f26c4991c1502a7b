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
class THourGlass {
public:
    THourGlass() { SetScreenCursor(TCursor::crHourGlass); }
    ~THourGlass() { SetScreenCursor(TCursor::crDefault); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};

}  // namespace widgets

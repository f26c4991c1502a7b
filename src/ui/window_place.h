// Where a window may stand on the screens: a place saved on another set of
// screens can leave the title bar where no screen is, and the user could
// then neither see the window nor take hold of it to move it.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace ui {

// How much of the title bar's width must lie on one screen for the user to
// take hold of it.
inline constexpr int kTitleGrip = 64;

// The top-left corner for a window whose frame would cover `frame`, with a
// title bar `titleHeight` pixels high along its top. The corner stays where
// it is while the title bar lies on one of the screens, its full height and
// at least kTitleGrip pixels (or its whole width) of it; otherwise the window
// moves the shortest way onto the nearest screen, wholly when it fits, else
// with its top-left corner at the screen's. No screens: it stays.
QPoint PlaceOnScreens(const QRect& frame, int titleHeight, const QList<QRect>& screens);

}  // namespace ui

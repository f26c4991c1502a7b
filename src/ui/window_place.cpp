/*
 * Keeps the saved corner while enough of the title bar lies on one screen; otherwise works out the
 * shifted corner for every screen and returns the one that moves the window least.
 */
#include "ui/window_place.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ui {

namespace {

bool TitleBarOn(const QRect& title, const QRect& screen) {
    const QRect on = title.intersected(screen);
    return on.height() == title.height() && on.width() >= std::min(kTitleGrip, title.width());
}

// The nearest place for the frame inside the screen; one larger than the
// screen keeps its top-left corner on the screen's.
QPoint MovedOnto(const QRect& frame, const QRect& screen) {
    // The outer max has the last word, so a frame wider than the screen goes to its left edge. 800
    // wide at 1500 on a screen of 0 to 1919: min(1500, 1120) gives 1120.
    const int x = std::max(screen.left(), std::min(frame.left(), screen.left() + screen.width() - frame.width()));
    const int y = std::max(screen.top(), std::min(frame.top(), screen.top() + screen.height() - frame.height()));
    return {x, y};
}

std::int64_t SquaredDistance(const QPoint& a, const QPoint& b) {
    // Widened before subtracting, as two int coordinates far apart could overflow int.
    const std::int64_t dx = static_cast<std::int64_t>(a.x()) - b.x();
    const std::int64_t dy = static_cast<std::int64_t>(a.y()) - b.y();
    return dx * dx + dy * dy;
}

}  // namespace

QPoint PlaceOnScreens(const QRect& frame, int titleHeight, const QList<QRect>& screens) {
    const QRect title(frame.topLeft(), QSize(frame.width(), std::max(titleHeight, 1)));
    for (const QRect& screen : screens)
        if (TitleBarOn(title, screen)) return frame.topLeft();

    QPoint best = frame.topLeft();
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const QRect& screen : screens) {
        const QPoint moved = MovedOnto(frame, screen);
        const std::int64_t distance = SquaredDistance(moved, frame.topLeft());
        // Strictly less: of two screens equally near, the earlier in the list wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = moved;
        }
    }
    return best;
}

}  // namespace ui

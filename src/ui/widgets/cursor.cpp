#include "ui/widgets/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace widgets {

namespace {
TCursor current = TCursor::crDefault;
int showings = 0;
}  // namespace

// The cursor is one setting, not a stack: setting the hourglass twice and the
// default once gives the default back.
void SetScreenCursor(TCursor cursor) {
    if (cursor == current) return;
    if (cursor == TCursor::crHourGlass) {
        ++showings;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
    current = cursor;
}

TCursor ScreenCursor() { return current; }

int HourGlassShowings() { return showings; }

}  // namespace widgets

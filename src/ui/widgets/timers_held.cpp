/*
 * Stops timer events with a filter on the application object, and hands out pending events without
 * user input.
 */
#include "ui/widgets/timers_held.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace widgets {

TimersHeld::TimersHeld() { QCoreApplication::instance()->installEventFilter(this); }

TimersHeld::~TimersHeld() { QCoreApplication::instance()->removeEventFilter(this); }

// True ends the event here, before its receiver.
bool TimersHeld::eventFilter(QObject*, QEvent* event) { return event->type() == QEvent::Timer; }

void ProcessWindowSystemEvents(int maxTimeMs) {
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    // Without a positive limit, Qt's overload without a time is used.
    if (maxTimeMs > 0)
        QCoreApplication::processEvents(flags, maxTimeMs);
    else
        QCoreApplication::processEvents(flags);
}

}  // namespace widgets

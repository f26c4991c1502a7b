// While a TimersHeld lives, no timer event reaches any object: each timer
// held back fires at its next interval instead. It lets the window system's
// own events through a short wait without running the program's timers in
// the middle of a handler. Qt's Unix event dispatchers leave timers out when
// asked to (X11ExcludeTimers); the Windows one does not, hence the filter.
#pragma once

#include <QObject>

class QEvent;

namespace widgets {

class TimersHeld : public QObject {
public:
    TimersHeld();
    ~TimersHeld() override;
    TimersHeld(const TimersHeld&) = delete;
    TimersHeld& operator=(const TimersHeld&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Hands the window system's pending events (showing, exposing, painting)
// to their windows, without user input and, while a TimersHeld lives,
// without timers.
void ProcessWindowSystemEvents(int maxTimeMs = 0);

}  // namespace widgets

// The progress window shown while a table is read from end to end to
// register it: one gauge, no title-bar buttons. It is created for each
// reading, owned by the main window, and freed as soon as the reading ends;
// freeing it hides it.
#pragma once

#include <QWidget>

#include "ui/widgets/gauge.h"

class QCloseEvent;

namespace dialogs {

class TForm3 : public QWidget {
public:
    // Sizes as designed for 96 pixels per inch, scaled to the screen here,
    // when the window is created.
    static constexpr int kClientWidth = 362;
    static constexpr int kClientHeight = 58;
    static constexpr int kLeft = 251;
    static constexpr int kTop = 180;

    explicit TForm3(QWidget* owner);
    ~TForm3() override;

    // Shows the window (not modal) and paints it at once, so that it is seen
    // before the long reading begins.
    void ShowAndPaint();

    widgets::TGauge* pb;

protected:
    // The window goes when the reading ends, and only then: a close request
    // from the window system (a close box its window manager draws all the
    // same, Alt+F4) is refused.
    void closeEvent(QCloseEvent* event) override;
};

// The progress window while it exists, or null.
extern TForm3* Form3;

}  // namespace dialogs

#include "ui/dialogs/pbar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWindow>

#include "ui/widgets/screen.h"
#include "ui/widgets/timers_held.h"

namespace dialogs {

TForm3* Form3 = nullptr;

namespace {

int Scaled(int designed, double scale) { return static_cast<int>(designed * scale); }

}  // namespace

TForm3::TForm3(QWidget* owner) : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Обработка данных"));
    const double scale = widgets::ScreenPixelsPerInch() / 96.0;
    setFont(widgets::DesignFont());
    setFixedSize(Scaled(kClientWidth, scale), Scaled(kClientHeight, scale));
    move(kLeft, kTop);

    pb = new widgets::TGauge(this, QStringLiteral("pb"));
    pb->setGeometry(Scaled(16, scale), Scaled(16, scale), Scaled(329, scale), Scaled(25, scale));
    pb->SetMaxValue(100);
    pb->SetProgress(0);
    pb->ForeColor = Qt::black;
    pb->BackColor = Qt::white;
    Form3 = this;
}

TForm3::~TForm3() {
    hide();
    if (Form3 == this) Form3 = nullptr;
}

// A window can be painted only once the window system has shown it, which
// takes a moment; only the window system's own events are let through
// meanwhile: no timer, no key or click, reaches the program in the middle of
// the reading that follows.
void TForm3::ShowAndPaint() {
    show();
    raise();
    constexpr int kLongestWaitMs = 250;
    QElapsedTimer waited;
    waited.start();
    const widgets::TimersHeld timersHeld;
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < kLongestWaitMs)
        widgets::ProcessWindowSystemEvents(10);
    repaint();
}

void TForm3::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace dialogs

// The clock face: eight glyphs of ImageListClock showing the time of day,
// redrawn by the paint handler from ClockText, and a timer whose ticks draw
// only the glyphs whose character changed.
#include <QShowEvent>
#include <QTime>
#include <QTimer>

#include "ui/telspr.h"

namespace ui {

namespace {

constexpr int kFaceLength = 8;
constexpr int kGlyphWidth = 16;

// A character selects the glyph whose index is its code less that of '0';
// one without a glyph draws nothing.
void DrawGlyph(widgets::TCanvas& canvas, const widgets::TImageList& glyphs, int position, QChar ch) {
    glyphs.Draw(canvas, kGlyphWidth * position, 0, static_cast<int>(ch.unicode()) - '0');
}

}  // namespace

// The face shows the time of day from the moment the window appears.
void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!Timer1->isActive()) Timer1->start();
}

// The Russian long time format, whatever the system's locale: hours without
// a leading zero, minutes and seconds with one.
QString TForm1::LongTimeText(const QTime& time) { return time.toString(QStringLiteral("H:mm:ss")); }

void TForm1::Timer1Timer(QObject*) { ShowTimeText(LongTimeText(QTime::currentTime())); }

void TForm1::ShowTimeText(QString t) {
    // One "0" in front, not repeated: 9:05:03 becomes 09:05:03.
    if (t.size() < kFaceLength) t.prepend(QLatin1Char('0'));
    widgets::TCanvas& canvas = pbClock->Canvas();
    for (int p = 0; p < kFaceLength && p < t.size(); ++p) {
        if (p >= ClockText.size() || t[p] != ClockText[p]) DrawGlyph(canvas, ImageListClock, p, t[p]);
    }
    ClockText = t.left(kFaceLength);
}

// Fills no background: before the first tick nothing is drawn.
void TForm1::pbClockPaint(QObject*) {
    widgets::TCanvas& canvas = pbClock->Canvas();
    for (int p = 0; p < ClockText.size(); ++p) DrawGlyph(canvas, ImageListClock, p, ClockText[p]);
}

}  // namespace ui

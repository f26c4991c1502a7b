// The clock face: the time text, the "0" in front of a short one, the
// glyphs each tick draws, painting from the text last drawn, and the timer
// that starts with the window.
#include <QRegularExpression>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "ui_support.h"

namespace uitest {
namespace {

class ClockTest : public FormTest {
protected:
    // What one tick with the time text t draws.
    std::vector<std::string> Tick(const char* t) {
        RecordingCanvas canvas;
        widgets::TPaintBox::DrawingOn drawing(*form->pbClock, canvas);
        form->ShowTimeText(QString::fromLatin1(t));
        return canvas.Log;
    }
    std::vector<std::string> Paint() {
        RecordingCanvas canvas;
        widgets::TPaintBox::DrawingOn drawing(*form->pbClock, canvas);
        form->pbClockPaint(form->pbClock);
        return canvas.Log;
    }
};

std::string Glyph(int index, int position) {
    return "draw ImageListClock[" + std::to_string(index) + "] " + std::to_string(16 * position) + ",0";
}

TEST(LongTimeTextTest, HoursWithoutALeadingZeroMinutesAndSecondsWithOne) {
    struct Case {
        QTime time;
        const char* text;
    };
    const Case cases[] = {{QTime(9, 5, 3), "9:05:03"},
                          {QTime(10, 0, 0), "10:00:00"},
                          {QTime(0, 0, 0), "0:00:00"},
                          {QTime(23, 59, 59, 999), "23:59:59"}};
    for (const auto& c : cases) EXPECT_EQ(ui::TForm1::LongTimeText(c.time).toStdString(), c.text);
}

TEST_F(ClockTest, ATickPutsOneZeroInFrontOfAShortText) {
    struct Case {
        const char* t;
        const char* shown;
    };
    const Case cases[] = {
        {"9:05:03", "09:05:03"}, {"10:00:00", "10:00:00"}, {"1:2", "01:2"}, {"", "0"}, {"12:34:56 PM", "12:34:56"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        Tick(c.t);
        EXPECT_EQ(form->ClockText.toStdString(), c.shown);
    }
}

TEST_F(ClockTest, ATickDrawsOnlyTheGlyphsWhoseCharacterChanged) {
    EXPECT_TRUE(Paint().empty());  // before the first tick
    const std::vector<std::string> all{Glyph(0, 0), Glyph(9, 1),  Glyph(10, 2), Glyph(0, 3),
                                       Glyph(5, 4), Glyph(10, 5), Glyph(0, 6),  Glyph(3, 7)};
    struct Case {
        const char* t;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {"9:05:03", all},
        {"9:05:04", {Glyph(4, 7)}},
        {"9:05:10", {Glyph(1, 6), Glyph(0, 7)}},
        {"9:05:10", {}},
        {"10:00:00", {Glyph(1, 0), Glyph(0, 1), Glyph(0, 4), Glyph(0, 6)}},
        // A character without a glyph draws nothing.
        {"11:00 PM", {Glyph(1, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(Tick(c.t), c.drawn);
    }
    // Painting redraws the face from the text last drawn, filling nothing.
    EXPECT_EQ(Paint(), (std::vector<std::string>{Glyph(1, 0), Glyph(1, 1), Glyph(10, 2), Glyph(0, 3), Glyph(0, 4)}));
}

TEST_F(ClockTest, TheTimerStartsWhenTheWindowIsShownAndShowsTheTimeOfDay) {
    EXPECT_FALSE(form->Timer1->isActive());
    form->show();
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 100);
    QTRY_VERIFY_WITH_TIMEOUT(!form->ClockText.isEmpty(), 2000);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(form->ClockText).hasMatch())
        << form->ClockText.toStdString();
    const QTime shown = QTime::fromString(form->ClockText, QStringLiteral("HH:mm:ss"));
    const int apart = (shown.secsTo(QTime::currentTime()) + 86400) % 86400;  // across midnight too
    EXPECT_LE(std::min(apart, 86400 - apart), 2);
}

}  // namespace
}  // namespace uitest

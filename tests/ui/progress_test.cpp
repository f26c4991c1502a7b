// The progress window and its gauge.
#include <QCloseEvent>
#include <QTest>

#include <memory>

#include "ui/dialogs/pbar.h"
#include "ui/widgets/gauge.h"
#include "ui/widgets/screen.h"
#include "ui_support.h"

namespace uitest {
namespace {

// The percentage drops its fraction: 499 of 1250 is 39.92 and reads 39%, and 1 of 3 reads 33%. One
// short of the largest int must read 99%, though that progress times 100 does not fit in 32 bits.
TEST(GaugeTest, PercentageIsTruncatedAndProgressClipped) {
    struct Case {
        int max;
        int set;
        int progress;
        const char* text;
    };
    // A maximum of 0 must give 0% and not a division by zero, and it clips a progress of 10 to 0.
    // With a maximum of 100, 150 is held at 100 and -5 at 0.
    const Case cases[] = {
        {0, 0, 0, "0%"},         {0, 10, 0, "0%"},
        {1250, 500, 500, "40%"}, {1250, 1000, 1000, "80%"},
        {1250, 499, 499, "39%"}, {1000, 1000, 1000, "100%"},
        {100, 150, 100, "100%"}, {100, -5, 0, "0%"},
        {3, 1, 1, "33%"},        {2147483647, 2147483646, 2147483646, "99%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " " + std::to_string(c.set));
        widgets::TGauge gauge(nullptr, QStringLiteral("pb"));
        // The maximum goes in first, since the progress is clipped against it.
        gauge.SetMaxValue(c.max);
        gauge.SetProgress(c.set);
        EXPECT_EQ(gauge.Progress(), c.progress);
        EXPECT_EQ(gauge.PercentText(), QString::fromUtf8(c.text));
    }
}

// Counts the paintings of the widget it watches.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false passes the event on, so the gauge still paints itself and the count
        // changes nothing.
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

TEST(GaugeTest, RepaintsAtOnceOnlyWhenThePercentageChanges) {
    QWidget window;
    window.resize(300, 50);
    // The window owns the gauge and deletes it at the end of the test.
    auto* gauge = new widgets::TGauge(&window, QStringLiteral("pb"));
    gauge->setGeometry(10, 10, 200, 25);
    gauge->SetMaxValue(1250);
    window.show();
    // Waiting until the window is on screen keeps its first paintings out of the count, as the
    // counter is installed only afterwards.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    gauge->installEventFilter(&counter);
    gauge->SetProgress(500);  // 40%
    // No events are processed between the call and this check, so the painting has to happen
    // inside SetProgress. An update left to the event loop would still count 0 here.
    EXPECT_EQ(counter.paints, 1);
    // 501 of 1250 is 40.08, the same whole percentage as before, so no painting is due.
    gauge->SetProgress(501);  // still 40%
    EXPECT_EQ(counter.paints, 1);
    gauge->SetProgress(1000);  // 80%
    EXPECT_EQ(counter.paints, 2);
}

TEST(GaugeTest, BarFillsFromTheLeftInProportion) {
    widgets::TGauge gauge(nullptr, QStringLiteral("pb"));
    gauge.resize(102, 25);  // 100 pixels inside the border
    gauge.SetMaxValue(1250);
    gauge.SetProgress(500);
    // grab() renders the gauge without its ever being shown.
    const QImage image = gauge.grab().toImage();
    // 500 of 1250 fills 40 of the 100 inner pixels: columns 0 to 39 are black and column 40 is the
    // first white one. The 1 added to each skips the left border.
    EXPECT_EQ(image.pixelColor(1 + 5, 3), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1 + 39, 3), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1 + 40, 3), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(1 + 95, 3), QColor(Qt::white));
}

class ProgressWindowTest : public FormTest {};

TEST_F(ProgressWindowTest, LaidOutOwnedAndFreed) {
    struct Case {
        int ppi;
        QSize client;
        QRect gauge;
    };
    // The second row is the first times 120/96, or 1.25, without the fraction: 362 gives 452.5 and
    // so 452, 329 gives 411.25 and so 411.
    const Case cases[] = {{96, {362, 58}, {16, 16, 329, 25}}, {120, {452, 72}, {20, 20, 411, 31}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppi);
        widgets::SetScreenPixelsPerInch(c.ppi);
        auto window = std::make_unique<dialogs::TForm3>(form.get());
        EXPECT_EQ(dialogs::Form3, window.get());
        EXPECT_EQ(window->parentWidget(), form.get());
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Обработка данных"));
        EXPECT_EQ(window->size(), c.client);
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_EQ(window->pos(), QPoint(251, 180));
        const auto flags = window->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
        EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_EQ(window->pb->geometry(), c.gauge);
        EXPECT_EQ(window->pb->MaxValue(), 100);
        EXPECT_EQ(window->pb->Progress(), 0);
        EXPECT_EQ(window->pb->ForeColor, QColor(Qt::black));
        EXPECT_EQ(window->pb->BackColor, QColor(Qt::white));
        window->ShowAndPaint();
        EXPECT_TRUE(window->isVisible());
        // The window has two ties, this pointer and its parent form. Deleting it here also takes
        // it off the form's children, so the form will not delete it again, and the global Form3
        // must not be left dangling.
        window.reset();
        EXPECT_EQ(dialogs::Form3, nullptr);
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("Form3")), nullptr);
    }
}

// A close box that the window manager draws all the same, or Alt+F4, leaves
// the window where it is until the reading ends.
TEST_F(ProgressWindowTest, TheWindowSystemsCloseRequestIsRefused) {
    auto window = std::make_unique<dialogs::TForm3>(form.get());
    window->ShowAndPaint();
    // A widget has a window handle only once its native window exists, hence the showing first.
    ASSERT_NE(window->windowHandle(), nullptr);
    QCloseEvent request;
    // The event goes to the native window's object, not to the widget, so it travels the way a
    // request from the window system does.
    QCoreApplication::sendEvent(window->windowHandle(), &request);
    QCoreApplication::processEvents();
    // A QCloseEvent starts out accepted, so false proves that the window turned it down.
    EXPECT_FALSE(request.isAccepted());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs::Form3, window.get());
    // Only requests to close are refused; the owner can still destroy the window.
    window.reset();
    EXPECT_EQ(dialogs::Form3, nullptr);
}

// A reading of 1,250 records sets the progress every 500: 40% and 80%, never 100%.
TEST_F(ProgressWindowTest, RegistrationDrivesTheGaugeEvery500Records) {
    auto window = std::make_unique<dialogs::TForm3>(form.get());
    window->ShowAndPaint();
    window->pb->SetMaxValue(1250);
    std::vector<QString> shown{window->pb->PercentText()};
    for (int counter = 1; counter <= 1250; ++counter) {
        // The counter hits 500 and 1000; the last 250 records set nothing, which is why the list
        // ends at 80%.
        if (counter % 500 == 0) {
            window->pb->SetProgress(counter);
            shown.push_back(window->pb->PercentText());
        }
    }
    EXPECT_EQ(shown, (std::vector<QString>{"0%", "40%", "80%"}));
}

}  // namespace
}  // namespace uitest

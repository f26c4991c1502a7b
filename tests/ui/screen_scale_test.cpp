// The window scales itself from the screen's logical pixels per inch, as
// the platform reports them with Qt's own scaling off. This case runs in a
// test process of its own started with QT_FONT_DPI=120 (see CMakeLists).
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cstdlib>

#include "ui/widgets/screen.h"
#include "ui_support.h"

namespace uitest {
namespace {

class ScreenScaleTest : public FormTest {
protected:
    void SetUp() override {
        if (!std::getenv("QT_FONT_DPI")) GTEST_SKIP() << "runs only with QT_FONT_DPI set";
        RegisterTable(SmallPhoneBook());
        widgets::SetScreenPixelsPerInch(std::nullopt);
        form = std::make_unique<ui::TForm1>();
    }
};

TEST_F(ScreenScaleTest, WindowScalesFromTheScreensLogicalDpi) {
    const int dpi = std::atoi(std::getenv("QT_FONT_DPI"));
    EXPECT_EQ(widgets::ScreenPixelsPerInch(), dpi);
    EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);  // Qt does not scale on top
    EXPECT_EQ(form->Scale, dpi / 96.0);
    if (dpi == 120) {
        EXPECT_EQ(form->DBTable->width(), 641);
        EXPECT_EQ(form->DBTable->ColWidths(4), 85);
        // The text grows with the window: 8 points are 13 pixels here, in
        // the fields, the grid and the windows that take Qt's own font.
        EXPECT_EQ(form->DBFIO->font().pixelSize(), 13);
        EXPECT_EQ(form->DBTable->font().pixelSize(), 13);
        EXPECT_EQ(QApplication::font().pixelSize(), 13);
    }
}

// The note beside a field grows with the window's text and still wraps
// within the window.
TEST_F(ScreenScaleTest, TheNoteBesideAFieldFitsTheWindowAtEveryDensity) {
    ShowActive();
    for (QWidget* field : {static_cast<QWidget*>(form->DBFIO), static_cast<QWidget*>(form->DBKv)}) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->setFocus();
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("№"), Qt::NoModifier);
        ExpectNoteWithinWindow(*form, *field);
        ASSERT_NE(ShownNote(), nullptr);
        EXPECT_EQ(ShownNote()->font().pixelSize(), form->DBFIO->font().pixelSize());
    }
}

}  // namespace
}  // namespace uitest

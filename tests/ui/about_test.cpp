// The About window: its eight controls as laid out and scaled, the window
// modal and centred, the keys that close it, and its place kept in the
// settings.
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <functional>
#include <string>

#include "registration/registration_key.h"
#include "session_support.h"
#include "ui/dialogs/about.h"
#include "ui/globals.h"

namespace uitest {
namespace {

// Opens the About window over the main form and checks its layout, its texts, the ways it closes
// and where its position goes. Each test hands WithAboutOpen a function that works on the open
// window; what is read after that call is the state once the window has closed. The position
// travels through the shared ui::Options, and with Restart from there into the stored settings.
// Closing and reopening therefore have to happen in the order written.
class AboutTest : public SessionTest {};

// The place expected for a centred window, measured with its frame. On a screen 800 wide a frame
// of 313 starts at (800 - 313) / 2 = 243. A window larger than the screen would give a negative
// offset, which max turns into 0 so that the left or top edge stays on the screen.
QPoint Centred(const QWidget& window) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size = window.frameGeometry().size();
    return {screen.left() + std::max(0, (screen.width() - size.width()) / 2),
            screen.top() + std::max(0, (screen.height() - size.height()) / 2)};
}

TEST_F(AboutTest, OpensModalAndCentredWithItsEightControlsScaled) {
    struct Control {
        const char* name;
        QRect at96;
        QRect at120;
    };
    // The sizes and places at 120 are those at 96 times 1.25 with the fraction dropped: the
    // button's 75 by 25 becomes 93.75 by 31.25, so 93 by 31. Rounding to the nearest would give 94
    // and fail.
    const Control controls[] = {
        {"Bevel1", {8, 8, 297, 153}, {10, 10, 371, 191}},  {"Image1", {264, 16, 33, 33}, {330, 20, 41, 41}},
        {"Label1", {24, 32, 230, 16}, {30, 40, 287, 20}},  {"Label2", {52, 64, 198, 16}, {65, 80, 247, 20}},
        {"Label4", {76, 96, 197, 16}, {95, 120, 246, 20}}, {"Label3", {153, 128, 136, 16}, {191, 160, 170, 20}},
        {"Image2", {16, 120, 32, 32}, {20, 150, 40, 40}},  {"OKBtn", {119, 180, 75, 25}, {148, 225, 93, 31}},
    };
    for (const int ppi : {96, 120}) {
        SCOPED_TRACE(ppi);
        CreateForm(ppi);
        WithAboutOpen([&](dialogs::TForm2& about) {
            EXPECT_TRUE(about.isModal());
            EXPECT_EQ(QApplication::activeModalWidget(), &about);
            EXPECT_EQ(about.parentWidget(), form.get());
            EXPECT_EQ(about.windowTitle(), QStringLiteral("Об авторе"));
            // Scaled as a whole, frame and caption included.
            const QSize frame = about.frameGeometry().size() - about.size();
            const double scale = ppi / 96.0;
            // The frame is added before scaling, and the product is truncated. With a frame of 10
            // by 30 at 120, 1.25 * 323 = 403.75 gives 403 and 1.25 * 244 gives 305.
            EXPECT_EQ(about.frameGeometry().size(), QSize(static_cast<int>(scale * (313 + frame.width())),
                                                          static_cast<int>(scale * (214 + frame.height()))));
            // Equal limits mean that the user can't resize the window.
            EXPECT_EQ(about.minimumSize(), about.maximumSize());
            for (const auto hint : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                    Qt::WindowMaximizeButtonHint})
                EXPECT_FALSE(about.windowFlags() & hint);
            EXPECT_EQ(about.pos(), Centred(about));
            QStringList names;
            for (QObject* child : about.children())
                if (auto* w = qobject_cast<QWidget*>(child)) names << w->objectName();
            // Comparing the whole list checks the order of the children too, and fails on an extra
            // widget that the table above doesn't know.
            EXPECT_EQ(names,
                      QStringList({"Bevel1", "Image1", "Label1", "Label2", "Label4", "Label3", "Image2", "OKBtn"}));
            for (const auto& c : controls) {
                auto* w = about.findChild<QWidget*>(QString::fromUtf8(c.name));
                // A failed ASSERT leaves just this lambda, so the loop still goes on to the other
                // resolution.
                ASSERT_NE(w, nullptr) << c.name;
                EXPECT_EQ(w->geometry(), ppi == 96 ? c.at96 : c.at120) << c.name;
            }
        });
    }
}

TEST_F(AboutTest, ShowsTheProgramTheTeamAndTheBuildWithTheHandsetTwice) {
    WithAboutOpen([&](dialogs::TForm2& about) {
        EXPECT_EQ(about.Label1->text(), QStringLiteral("Abonix v2.0 - Телефонный справочник"));
        EXPECT_EQ(about.Label2->text(), QStringLiteral("Команда Abonix"));
        // The outer group captures the full date and the inner one its year, so "05.03.2021" gives
        // captured(1) as the date and captured(2) as "2021", which Label3 has to repeat.
        const auto version = QRegularExpression(QStringLiteral("^Версия 2\\.0 от (\\d\\d\\.\\d\\d\\.(\\d{4}))$"))
                                 .match(about.Label4->text());
        ASSERT_TRUE(version.hasMatch()) << about.Label4->text().toStdString();
        const QDate built = QDate::fromString(version.captured(1), QStringLiteral("dd.MM.yyyy"));
        EXPECT_TRUE(built.isValid());
        // The tests may run days after the build, so the date may lie in the past but not in the
        // future.
        EXPECT_LE(built, QDate::currentDate());
        EXPECT_EQ(about.Label3->text(), version.captured(2) + QStringLiteral(" г."));
        EXPECT_TRUE(about.Label4->alignment() & Qt::AlignRight);
        EXPECT_TRUE(about.Label3->alignment() & Qt::AlignRight);

        const QImage& picture = about.Image1->Picture();
        EXPECT_EQ(picture.size(), QSize(32, 32));
        EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
        EXPECT_LE(picture.colorCount(), 16);
        EXPECT_EQ(about.Image2->Picture(), picture);

        // OK is the default button and the only stop of the tab order.
        EXPECT_TRUE(about.OKBtn->isDefault());
        EXPECT_EQ(about.OKBtn->text(), QStringLiteral("OK"));
        // Both sides are booleans: the button must accept the focus and every other widget, nested
        // ones included, must refuse it.
        for (QWidget* w : about.findChildren<QWidget*>())
            EXPECT_EQ(w->focusPolicy() != Qt::NoFocus, w == about.OKBtn) << w->objectName().toStdString();
    });
}

TEST_F(AboutTest, EnterClosesItAndEscDoesNot) {
    WithAboutOpen([&](dialogs::TForm2& about) {
        // Escape comes first because Return ends the dialog and would leave nothing to try it on.
        QTest::keyClick(&about, Qt::Key_Escape);
        EXPECT_TRUE(about.isVisible());
        QTest::keyClick(&about, Qt::Key_Return);
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.result(), QDialog::Accepted);
    });
}

// What a close box or Alt+F4 becomes once the window system has passed it
// on: a close event for the window, which Qt hands to the widget as one that
// did not come from the program.
void AskTheWindowSystemToClose(QWidget& window) {
    // The native window handle exists once the widget has been given a native window, so this
    // helper is for a window already open. A failure here returns from the helper alone, and the
    // caller goes on.
    ASSERT_NE(window.windowHandle(), nullptr);
    QCloseEvent request;
    QCoreApplication::sendEvent(window.windowHandle(), &request);
    QCoreApplication::processEvents();
}

TEST_F(AboutTest, OnlyOKOrTheProgramClosesItAndItsPlaceIsKeptEitherWay) {
    struct Case {
        const char* how;
        std::function<void(dialogs::TForm2&)> close;
        QDialog::DialogCode result;
    };
    const Case cases[] = {
        {"OK", [](dialogs::TForm2& about) { about.OKBtn->click(); }, QDialog::Accepted},
        {"the program", [](dialogs::TForm2& about) { about.close(); }, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        WithAboutOpen([&](dialogs::TForm2& about) {
            EXPECT_TRUE(about.windowFlags() & Qt::CustomizeWindowHint);
            EXPECT_TRUE(about.windowFlags() & Qt::WindowTitleHint);
            // The position must differ from 0, the value the options are set back to, or the
            // checks after closing would prove nothing.
            about.move(70, 80);
            // The request from outside has to leave the window open and modal before the case's
            // own way of closing is tried on the same window.
            AskTheWindowSystemToClose(about);
            EXPECT_TRUE(about.isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), &about);
            c.close(about);
            EXPECT_FALSE(about.isVisible());
            EXPECT_EQ(about.result(), c.result);
        });
        EXPECT_EQ(ui::Options.AboutLeft(), 70);
        EXPECT_EQ(ui::Options.AboutTop(), 80);
        // Without this the second case would find 70 and 80 left by the first, and pass even if
        // closing stored nothing.
        ui::Options.SetAboutLeft(0);
        ui::Options.SetAboutTop(0);
    }
}

TEST_F(AboutTest, EachOpeningStartsCentredAndLeavesOnlyItsLastPlace) {
    QPoint centred;
    WithAboutOpen([&](dialogs::TForm2& about) {
        centred = about.pos();
        about.move(10, 20);
    });
    EXPECT_EQ(ui::Options.AboutLeft(), 10);
    EXPECT_EQ(ui::Options.AboutTop(), 20);
    WithAboutOpen([&](dialogs::TForm2& about) {
        // The options hold 10 and 20 by now, yet the window opens at the centre: the kept place
        // isn't used to position it.
        EXPECT_EQ(about.pos(), centred);
        about.move(50, 60);
    });
    EXPECT_EQ(ui::Options.AboutLeft(), 50);
    EXPECT_EQ(ui::Options.AboutTop(), 60);
    // A closed window must not remain as a child of the main form, or each opening would add
    // another.
    EXPECT_TRUE(form->findChildren<dialogs::TForm2*>().isEmpty());
}

TEST_F(AboutTest, ItsPlaceSurvivesARestartOnlyWhenTheSettingsAreSaved) {
    QPoint centred;
    WithAboutOpen([&](dialogs::TForm2& about) {
        centred = about.pos();
        about.move(40, 30);
    });
    // This click switches the saving of settings on, and the same click further down switches it
    // off again.
    form->mmBase_opt->Click();
    Restart();
    const auto option = StoredBinary(registration::kValueOption);
    ASSERT_TRUE(option);
    // Two little-endian 32-bit numbers, the top first and then the left: 0x1E is 30 and 0x28 is
    // 40. The explicit length of 8 is needed because the string would otherwise end at its first
    // zero byte.
    EXPECT_EQ(option->substr(12, 8), std::string("\x1E\0\0\0\x28\0\0\0", 8));
    EXPECT_EQ(ui::Options.AboutTop(), 30);
    EXPECT_EQ(ui::Options.AboutLeft(), 40);
    // Held for the next opening, which still opens centred.
    WithAboutOpen([&](dialogs::TForm2& about) { EXPECT_EQ(about.pos(), centred); });

    form->mmBase_opt->Click();
    Restart();
    // With saving off, the restart leaves no stored value at all, so both coordinates come back as
    // 0.
    EXPECT_FALSE(StoredBinary(registration::kValueOption));
    EXPECT_EQ(ui::Options.AboutTop(), 0);
    EXPECT_EQ(ui::Options.AboutLeft(), 0);
}

}  // namespace
}  // namespace uitest

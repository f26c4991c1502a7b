// The widget layer's smaller pieces: the application-wide cursor, the
// file-open dialog component, characters that code page 1251 cannot hold,
// drawing on a paint box outside its paint handler, and menu items whose
// states are their actions'.
#include <QActionGroup>
#include <QGuiApplication>
#include <QTest>

#include <stdexcept>

#include "ui/widgets/cursor.h"
#include "ui/widgets/edit.h"
#include "ui/widgets/image_list.h"
#include "ui/widgets/menus.h"
#include "ui/widgets/user_dialogs.h"
#include "ui_support.h"

namespace uitest {
namespace {

using widgets::TCursor;

// Builds each widget on its own, without the main form, and compares what the widget layer says of
// a state with what Qt reports or draws. The cursor belongs to the whole process, so its test
// leaves both views back at the default. Elsewhere scripted answers stand in for the user's choice
// of a file, and lambdas record which handler a key or a paint reached.
TEST(CursorTest, HourglassIsOneSettingAndTheGuardPutsTheDefaultBack) {
    widgets::SetScreenCursor(TCursor::crHourGlass);
    // Qt keeps override cursors on a stack. A second push here would need two pops, and the single
    // return to crDefault below would still leave a wait cursor in place.
    widgets::SetScreenCursor(TCursor::crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    widgets::SetScreenCursor(TCursor::crDefault);
    EXPECT_EQ(widgets::ScreenCursor(), TCursor::crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    try {
        // The guard is destroyed while the exception unwinds, before the catch body, so the checks
        // after the block see the cursor already restored.
        widgets::HourGlass hourglass;
        EXPECT_EQ(widgets::ScreenCursor(), TCursor::crHourGlass);
        throw std::runtime_error("read error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(widgets::ScreenCursor(), TCursor::crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(OpenDialogTest, KeepsTheNameChosenLastAndAsksThroughTheSeam) {
    ScriptedDialogs dialogs;
    widgets::TOpenDialog dialog;
    dialog.Filter = QStringLiteral("Телефонная база данных|*.dbf");
    dialog.DefaultExt = QStringLiteral("*.dbf");
    dialog.Title = QStringLiteral("Выберете используемую базу");
    // Answers are used in order: the first Execute gets a path, the second gets nullopt, a
    // cancelled dialog.
    dialogs.FileAnswers = {QStringLiteral("/data/a.dbf"), std::nullopt};

    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/data/a.dbf"));
    EXPECT_FALSE(dialog.Execute());
    // Cancelling must not clear the earlier choice, as callers read FileName afterwards.
    EXPECT_EQ(dialog.FileName, QStringLiteral("/data/a.dbf"));

    ASSERT_EQ(dialogs.FileRequests.size(), 2u);
    EXPECT_EQ(dialogs.FileRequests[0].Title, dialog.Title);
    EXPECT_EQ(dialogs.FileRequests[0].FileName, QString());
    // The name chosen first is handed to the second request as its starting point; the first
    // request had none to offer.
    EXPECT_EQ(dialogs.FileRequests[1].FileName, QStringLiteral("/data/a.dbf"));
    EXPECT_EQ(widgets::QtFilter(dialog.Filter), QStringLiteral("Телефонная база данных (*.dbf)"));
    // The filter is a list of label and mask pairs split by bars. Masks within a pair go from
    // semicolons to spaces, and pairs are joined by two semicolons: "A|*.a;*.b" becomes "A (*.a
    // *.b)".
    EXPECT_EQ(widgets::QtFilter(QStringLiteral("A|*.a;*.b|B|*.c")), QStringLiteral("A (*.a *.b);;B (*.c)"));
}

TEST(EditTest, CharactersThat1251CannotHoldGoToTheirOwnHandler) {
    QWidget window;
    auto* edit = new widgets::TEdit(&window, QStringLiteral("DBFIO"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    std::u32string refused;
    std::string pressed;
    // Returning false refuses the character, so it reaches neither OnKeyPress nor the text.
    edit->OnUnholdable = [&](QObject*, char32_t ch) {
        refused += ch;
        return false;
    };
    edit->OnKeyPress = [&](QObject*, char& key) { pressed += key; };
    for (const QChar ch : QStringLiteral("Я中ßz")) {
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    EXPECT_EQ(refused, U"中ß");
    // The one 0xDF byte is Я in code page 1251. ß is U+00DF, so cutting its code down to a byte
    // would pass it off as a second Я; it has to be refused by looking it up in the code page.
    EXPECT_EQ(pressed, "\xDFz");
    EXPECT_EQ(edit->text(), QStringLiteral("Яz"));
}

TEST(PaintBoxTest, DrawingOutsidePaintingStaysOnTheBox) {
    widgets::TPaintBox box(nullptr, QStringLiteral("pbClock"));
    box.resize(32, 21);
    widgets::TImageList list(QStringLiteral("glyphs"), 16, 21);
    QImage glyph(16, 21, QImage::Format_ARGB32);
    glyph.fill(Qt::blue);
    list.Add(glyph);
    box.Canvas().Brush.Color = Qt::green;
    box.Canvas().FillRect({0, 0, 32, 21});
    // The glyph covers x 16 to 31, the right half of the box, and leaves the left half green.
    list.Draw(box.Canvas(), 16, 0, 0);
    list.Draw(box.Canvas(), 0, 0, 5);  // no such picture: nothing
    int paints = 0;
    // Set only after the drawing and drawing nothing itself, so the colours found below can come
    // only from what was drawn before any paint event.
    box.OnPaint = [&](QObject*) { ++paints; };
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(20, 2), QColor(Qt::blue));
}

// What Qt's action shows is what the item reads: there is no second copy
// to drift apart. Only a hidden item's enabled state is the item's own, as
// Qt reports every hidden action as disabled.
TEST(MenuItemTest, ReadsItsStatesFromItsAction) {
    QWidget owner;
    widgets::TPopupMenu menu(&owner, QStringLiteral("pmTest"));
    widgets::TMenuItem* first = menu.Add(QStringLiteral("pmTest_1"), QStringLiteral("первый"));
    widgets::TMenuItem* second = menu.Add(QStringLiteral("pmTest_2"), QStringLiteral("второй"));
    widgets::TMenuItem* line = menu.Add(QStringLiteral("pmTest_3"), QStringLiteral("-"));
    EXPECT_TRUE(line->isSeparator());
    for (auto* item : {first, second}) item->SetRadioItem(true);
    ASSERT_NE(first->Action()->actionGroup(), nullptr);
    EXPECT_TRUE(first->Action()->actionGroup()->isExclusive());  // drawn as a radio item

    first->setChecked(true);
    second->setChecked(true);
    // Both items share one exclusive group, so checking the second clears the first.
    EXPECT_FALSE(first->isChecked());
    EXPECT_FALSE(first->Action()->isChecked());
    second->Action()->setChecked(false);
    EXPECT_FALSE(second->isChecked());
    first->Action()->setText(QStringLiteral("иной"));
    EXPECT_EQ(first->text(), QStringLiteral("иной"));
    first->Action()->setVisible(false);
    EXPECT_FALSE(first->isVisible());

    // While the item is hidden the request is kept by the item alone; its action turns enabled
    // only when setVisible(true) below shows it.
    first->setEnabled(true);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(first->Action()->isEnabled());
    first->setVisible(true);
    EXPECT_TRUE(first->Action()->isEnabled());

    // Choosing leaves the marks where they were, checked or not.
    second->setChecked(true);
    // Left to itself, Qt would tick the first action here and, the group being exclusive, clear
    // the second.
    first->Action()->trigger();
    second->Action()->trigger();
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());
}

}  // namespace
}  // namespace uitest

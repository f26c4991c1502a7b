// How the main window behaves as laid out: radio items, shortcut keys of
// disabled items and menus, right clicks, the exit commands, the one place
// that reports errors, and typed characters.
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <functional>
#include <stdexcept>

#include "ui/widgets/application.h"
#include "ui_support.h"

namespace uitest {
namespace {

using widgets::TMenuItem;

// Drives the main form that the fixture supplies, by real Qt events or by triggering menu actions,
// and checks the state left behind. Most tests put a counting or recording lambda in place of a
// handler, so they see whether a command arrived without its usual effect. Tests that type keys
// call ShowActive first, because shortcuts and focus need an active window. Message boxes do not
// open: their captions and texts gather in the fixture's dialogs, where the error test reads them.
class WindowTest : public FormTest {};

TEST_F(WindowTest, CheckingARadioItemUnchecksTheOthersOfItsMenuOnly) {
    // Each case pairs a radio menu with another menu whose marks must stay as they are.
    struct Case {
        std::vector<TMenuItem*> menu;
        std::vector<TMenuItem*> otherMenu;
    };
    const Case cases[] = {
        {{form->mmSort_tel, form->mmSort_fio, form->mmSort_adr, form->mmSort_no},
         {form->pmSort_tel, form->pmSort_fio, form->pmSort_adr, form->pmSort_no}},
        {{form->pmSort_tel, form->pmSort_fio, form->pmSort_adr, form->pmSort_no},
         {form->mmSort_tel, form->mmSort_fio, form->mmSort_adr, form->mmSort_no}},
        {{form->mmEdit_on, form->mmEdit_off}, {form->mmSort_tel, form->mmSort_fio, form->mmSort_adr, form->mmSort_no}},
    };
    for (const auto& c : cases) {
        // Taken afresh for each case, because earlier cases move marks: the first one ends with
        // mmSort_no checked, and the second has to find it still so.
        std::vector<bool> otherBefore;
        for (auto* item : c.otherMenu) otherBefore.push_back(item->isChecked());
        for (auto* chosen : c.menu) {
            SCOPED_TRACE(chosen->objectName().toStdString());
            chosen->setChecked(true);
            for (auto* item : c.menu) {
                // Item and action are both checked, so that a mark shown by Qt cannot differ from
                // the one the program reads.
                EXPECT_EQ(item->isChecked(), item == chosen);
                EXPECT_EQ(item->Action()->isChecked(), item == chosen);
            }
            for (std::size_t i = 0; i < c.otherMenu.size(); ++i) EXPECT_EQ(c.otherMenu[i]->isChecked(), otherBefore[i]);
        }
    }
}

TEST_F(WindowTest, ChoosingAnItemLeavesTheMarksToItsHandler) {
    int clicks = 0;
    // The handler counts but sets no mark, so any mark that moves was moved by the choosing
    // itself.
    form->mmSort_tel->OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, form->mmSort_tel);
        ++clicks;
    };
    form->mmSort_tel->Action()->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(form->mmSort_tel->isChecked());
    EXPECT_FALSE(form->mmSort_tel->Action()->isChecked());
    // mmSort_no carries the mark as laid out. Qt's exclusive group would have taken it away when
    // mmSort_tel was triggered.
    EXPECT_TRUE(form->mmSort_no->Action()->isChecked());
    // A checkable item that is no radio item: Qt would tick it on its own.
    form->mmBase_opt->OnClick = [](QObject*) {};
    form->mmBase_opt->Action()->trigger();
    EXPECT_FALSE(form->mmBase_opt->Action()->isChecked());
}

// F3 and Ctrl+F3 reach their items only while the item and its menu are enabled.
TEST_F(WindowTest, FindKeysDoNothingWhileTheirItemOrMenuIsDisabled) {
    ShowActive();
    struct Case {
        TMenuItem* item;
        QKeySequence key;
    };
    const Case cases[] = {{form->mmFind_start, QKeySequence(Qt::Key_F3)},
                          {form->mmFind_startext, QKeySequence(Qt::CTRL | Qt::Key_F3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        int clicks = 0;
        c.item->OnClick = [&](QObject*) { ++clicks; };
        // The key goes to the form, not to the item, so it has to find its way through the
        // shortcut.
        auto press = [&] { QTest::keySequence(form.get(), c.key); };

        press();  // disabled as laid out
        EXPECT_EQ(clicks, 0);
        c.item->setEnabled(true);
        press();
        EXPECT_EQ(clicks, 1);
        // The item itself stays enabled here; the disabled menu above it must be enough to stop
        // the key. Over the whole case the count goes 0, 1, 1, 2, 2.
        form->mmFind->setEnabled(false);
        press();
        EXPECT_EQ(clicks, 1);
        form->mmFind->setEnabled(true);
        press();
        EXPECT_EQ(clicks, 2);
        c.item->setEnabled(false);
        press();
        EXPECT_EQ(clicks, 2);
    }
}

// In an edit field a key that is a menu's shortcut goes to the menu while
// its item can be chosen, and to the edit otherwise.
TEST_F(WindowTest, MenuKeysWinOverEditKeysOnlyWhileTheirItemCanBeChosen) {
    ShowActive();
    form->DBFIO->setFocus();
    int clicks = 0;
    form->mmFind_erase->OnClick = [&](QObject*) { ++clicks; };
    const QKeySequence shiftDel(Qt::SHIFT | Qt::Key_Delete);

    form->DBFIO->setText(QStringLiteral("abc"));
    form->DBFIO->selectAll();
    form->mmFind_erase->setEnabled(true);
    QTest::keySequence(form->DBFIO, shiftDel);
    EXPECT_EQ(clicks, 1);
    // The text must survive as well: an edit that also acted on the key would have cut the
    // selected "abc".
    EXPECT_EQ(form->DBFIO->text(), QStringLiteral("abc"));

    form->mmFind_erase->setEnabled(false);
    // Selected again so that the cut has something to remove.
    form->DBFIO->selectAll();
    QTest::keySequence(form->DBFIO, shiftDel);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->DBFIO->text(), QString());  // the edit cut its selection
}

TEST_F(WindowTest, RightClickOnTheGridOpensPmSortElsewherePmAll) {
    struct Case {
        QWidget* target;
        widgets::TPopupMenu* expected;
    };
    // The grid's viewport and the combo box's inner line edit are named because they, not the
    // widgets around them, lie under the mouse.
    const Case cases[] = {
        {form->DBTable->viewport(), form->pmSort},
        {form->Client(), form->pmAll},
        {form->DBFIO, form->pmAll},
        {form->DBUl->lineEdit(), form->pmAll},
        {form->lbFIO, form->pmAll},
        {form->btExit, form->pmAll},
        {form->cbSort, form->pmAll},
        {form->pInfo, form->pmAll},
        {form->GroupBox1, form->pmAll},
    };
    form->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        const QPoint at(2, 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, c.target->mapToGlobal(at));
        // Sent through the application, so that an event the target ignores goes on to its
        // parents. It is handled before the call returns, so the menu has to open without waiting
        // for a choice.
        QApplication::sendEvent(c.target, &event);
        EXPECT_EQ(form->pmSort->Menu()->isVisible(), c.expected == form->pmSort);
        EXPECT_EQ(form->pmAll->Menu()->isVisible(), c.expected == form->pmAll);
        // A menu left open would be taken for the next case's answer.
        form->pmSort->Menu()->hide();
        form->pmAll->Menu()->hide();
    }
}

// Counts the closings of the window that watches it.
class CloseCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) ++closings;
        // False lets the event go on to the window; true would swallow it and the window would
        // never close.
        return false;
    }
    int closings = 0;
};

TEST_F(WindowTest, EveryExitCommandReachesTheSameClosingStep) {
    struct Case {
        const char* name;
        std::function<void(ui::TForm1&)> exit;
    };
    const Case cases[] = {
        {"button Выход", [](ui::TForm1& f) { QTest::mouseClick(f.btExit, Qt::LeftButton); }},
        {"Alt+X", [](ui::TForm1& f) { QTest::keySequence(&f, QKeySequence(Qt::ALT | Qt::Key_X)); }},
        {"&Выход", [](ui::TForm1& f) { f.mmBase_exit->Action()->trigger(); }},
        {"pmAll выход", [](ui::TForm1& f) { f.pmAll_exit->Action()->trigger(); }},
        {"pmSort выход", [](ui::TForm1& f) { f.pmSort_exit->Action()->trigger(); }},
        {"close box", [](ui::TForm1& f) { f.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each command closes the window, so the next one needs a new form.
        CreateForm(96);
        ShowActive();
        CloseCounter counter;
        form->installEventFilter(&counter);
        c.exit(*form);
        // Exactly one: a command that only hid the window would count 0, one that closed it twice
        // would count 2.
        EXPECT_EQ(counter.closings, 1);
        EXPECT_FALSE(form->isVisible());
        form->removeEventFilter(&counter);
    }
}

// A QObject whose event handler fails, as a handler's error would.
class FailingObject : public QObject {
public:
    bool event(QEvent* e) override {
        // Only the User event fails; the rest go to QObject as usual.
        if (e->type() == QEvent::User) throw std::runtime_error("Ошибка ввода-вывода: диск не готов");
        return QObject::event(e);
    }
};

TEST_F(WindowTest, AnErrorInAHandlerIsShownInABoxAndTheProgramGoesOn) {
    form->show();
    // A disabled button would take no click and the handler would not run.
    form->btStart->setEnabled(true);
    int runs = 0;
    form->btStart->OnClick = [&](QObject*) {
        ++runs;
        throw std::runtime_error("Файл не открыт");
    };
    // An int carries no text, unlike a std::exception, so the box falls back to a general message.
    form->mmInfo_autor->OnClick = [](QObject*) { throw 42; };
    FailingObject failing;
    QEvent user(QEvent::User);

    QTest::mouseClick(form->btStart, Qt::LeftButton);
    form->mmInfo_autor->Action()->trigger();
    // No try surrounds these calls: an error that escaped any of them would end the test. This one
    // comes from a plain event handler, not from a click.
    QApplication::sendEvent(&failing, &user);
    // The same button again, to show that its handler still runs after failing once.
    QTest::mouseClick(form->btStart, Qt::LeftButton);

    EXPECT_EQ(runs, 2);
    // One box for each of the four errors, in the order they were raised. The assertion guards the
    // indexing below.
    ASSERT_EQ(dialogs.Messages.size(), 4u);
    const char* texts[] = {"Файл не открыт", "Неизвестная ошибка", "Ошибка ввода-вывода: диск не готов",
                           "Файл не открыт"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(dialogs.Messages[i].Caption, QStringLiteral("Abonix_2"));
        EXPECT_EQ(dialogs.Messages[i].Text, QString::fromUtf8(texts[i]));
    }
    EXPECT_TRUE(form->isVisible());
}

TEST_F(WindowTest, TypedCharactersReachTheKeyHandlerAsCodePage1251) {
    ShowActive();
    std::string seen;
    form->DBFIO->OnKeyPress = [&](QObject* sender, char& key) {
        EXPECT_EQ(sender, form->DBFIO);
        // Recorded before the changes below, so seen holds the keys as typed and the edit holds
        // them as the handler left them.
        seen += key;
        if (key == 'x') key = 0;                                            // dropped
        if (key == static_cast<char>(0xE0)) key = static_cast<char>(0xC0);  // а typed as А
    };
    form->DBFIO->setFocus();
    for (const QChar ch : QStringLiteral("Жxаё1")) {
        QTest::sendKeyEvent(QTest::Click, form->DBFIO, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Return reaches the handler as a carriage return but adds nothing to the text.
    QTest::keyClick(form->DBFIO, Qt::Key_Return);
    // The literal is split because a hex escape takes in every hex digit after it: joined, the 1
    // would become part of \xB8.
    EXPECT_EQ(seen,
              "\xC6x\xE0\xB8"
              "1\r");
    // Five characters typed, four kept: x was zeroed and dropped, and а (0xE0) was turned into А
    // (0xC0).
    EXPECT_EQ(form->DBFIO->text(), QStringLiteral("ЖАё1"));
    EXPECT_EQ(form->DBFIO->Text1251(),
              "\xC6\xC0\xB8"
              "1");
}

}  // namespace
}  // namespace uitest

// Enter and the keypad's Enter press the focused button, on the main window
// in every state of its buttons and in the About window, while Enter in a
// criteria field stays the search.
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "session_support.h"

namespace uitest {
namespace {

// Types text one key event a character (keyClicks cannot send Cyrillic).
void Type(QWidget* w, const QString& text) {
    // Key_unknown stands for no character, so what the field inserts comes from the event's text
    // alone.
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

struct EnterKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The main Enter arrives as Key_Return without modifiers, the keypad's as Key_Enter with
// KeypadModifier. A handler that knows one code, or insists on no modifiers at all, fails half of
// the passes.
const EnterKeyCase kEnterKeys[] = {
    {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
};

class EnterOnButtonsTest : public SessionTest {
protected:
    // Runs at the start of each pass, because a press leaves its mark on the window: a found
    // count, emptied fields, a changed table or a closed form.
    void Fresh() {
        RegisterTable(SmallPhoneBook());
        CreateForm(96);
        ShowActive();
    }
    // Moves the focus from the surname field to the button with Tab, as a
    // user does, and presses the key there.
    void TabToAndPress(QWidget* button, const EnterKeyCase& key) {
        form->DBFIO->setFocus();
        // Tab goes to whichever widget has the focus at that moment. The limit of ten ends the
        // walk when the button cannot be reached, for instance because it is disabled.
        for (int i = 0; i < 10 && QApplication::focusWidget() != button; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // A failure here leaves just this helper, before the key is pressed. The calling test goes
        // on to its own checks.
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, key.key, key.modifiers);
    }
};

TEST_F(EnterOnButtonsTest, EnterOnSearchListsTheHitsOfTheTypedSurname) {
    for (const auto& key : kEnterKeys) {
        SCOPED_TRACE(key.name);
        Fresh();
        form->DBFIO->setFocus();
        Type(form->DBFIO, QStringLiteral("Петр"));
        TabToAndPress(form->btStart, key);
        EXPECT_EQ(form->FoundCount, 2);
        EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: 2     "));
        // The two hits are sorted before comparing, so the test does not depend on the order the
        // grid lists them in; trimming drops the blanks that pad the cells.
        QStringList listed{form->DBTable->Cells(1, 1).trimmed(), form->DBTable->Cells(1, 2).trimmed()};
        listed.sort();
        EXPECT_EQ(listed, QStringList({QStringLiteral("Петренко В.В."), QStringLiteral("Петров П.П.")}));
    }
}

TEST_F(EnterOnButtonsTest, EnterOnClearEmptiesTheFields) {
    for (const auto& key : kEnterKeys) {
        SCOPED_TRACE(key.name);
        Fresh();
        form->DBFIO->setFocus();
        Type(form->DBFIO, QStringLiteral("Петр"));
        TabToAndPress(form->btErase, key);
        EXPECT_TRUE(form->DBFIO->text().isEmpty());
        EXPECT_FALSE(form->btStart->isEnabled());
        EXPECT_EQ(form->FoundCount, 0);
    }
}

TEST_F(EnterOnButtonsTest, EnterOnSaveAndCancelDuringAnEdit) {
    struct Case {
        const char* what;
        bool adding;
        bool save;
        const char* typed;   // into the surname field, after what it holds
        int recordsAfter;    // in the file
        const char* listed;  // the surname the grid lists afterwards, trimmed
    };
    // The count rises to 11 in one case, a new entry that is saved. A saved change replaces the
    // surname and keeps 10, and both cancelled cases must still list the old one.
    const Case cases[] = {
        {"saving a change", false, true, "Новиков Н.Н.", 10, "Новиков Н.Н."},
        {"cancelling a change", false, false, "Новиков Н.Н.", 10, "Петров П.П."},
        {"saving a new entry", true, true, "Новиков Н.Н.", 11, "Новиков Н.Н."},
        {"cancelling a new entry", true, false, "Новиков Н.Н.", 10, "Петров П.П."},
    };
    for (const auto& key : kEnterKeys) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(key.name) + ", " + c.what);
            Fresh();
            form->mmEdit_on->Click();
            SearchFio("Петров");
            // Typed text lands after what the field holds, so a change first empties it; otherwise
            // the new surname would be appended to the old.
            if (c.adding) {
                form->mmEdit_ins->Click();
            } else {
                form->mmEdit_edit->Click();
                form->DBFIO->clear();
            }
            Type(form->DBFIO, QString::fromUtf8(c.typed));
            // The same two buttons serve searching and editing, and their captions tell which.
            // Checking them first makes sure the press below lands on save and cancel, not on
            // search and clear.
            ASSERT_EQ(form->btStart->text(), QStringLiteral("Сохранить"));
            ASSERT_EQ(form->btErase->text(), QStringLiteral("Отменть"));
            TabToAndPress(c.save ? form->btStart : form->btErase, key);

            // Saving and cancelling both end the edit: the search captions return and the field is
            // empty.
            EXPECT_EQ(form->btStart->text(), QStringLiteral("Пуск"));
            EXPECT_EQ(form->btErase->text(), QStringLiteral("Очистить"));
            EXPECT_TRUE(form->DBFIO->text().isEmpty());
            EXPECT_EQ(StoredRegistration().RecCount(), c.recordsAfter);
            EXPECT_EQ(form->DBTable->Cells(1, 1).trimmed(), QString::fromUtf8(c.listed));
            EXPECT_TRUE(dialogs.Messages.empty());
        }
    }
}

TEST_F(EnterOnButtonsTest, EnterOnExitClosesTheWindow) {
    for (const auto& key : kEnterKeys) {
        SCOPED_TRACE(key.name);
        Fresh();
        TabToAndPress(form->btExit, key);
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(EnterOnButtonsTest, EnterWithCtrlOrAltLeavesTheButtonAlone) {
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier}) {
        Fresh();
        form->DBFIO->setFocus();
        Type(form->DBFIO, QStringLiteral("Петр"));
        // The modifier goes with the final key press alone; the Tabs that lead to the button are
        // plain. Had the button reacted, the count would be 2, as in the search test above.
        TabToAndPress(form->btStart, {"Enter", Qt::Key_Return, modifier});
        EXPECT_EQ(form->FoundCount, 0);
        EXPECT_TRUE(form->isVisible());
    }
}

TEST_F(EnterOnButtonsTest, EnterInACriteriaFieldStillSearches) {
    for (const auto& key : kEnterKeys) {
        for (const char* field : {"DBFIO", "DBTel", "DBUl", "DBDom", "DBKv"}) {
            SCOPED_TRACE(std::string(key.name) + " in " + field);
            Fresh();
            // Looking the fields up by object name lets one loop handle plain edits and combo
            // boxes alike.
            auto* widget = form->findChild<QWidget*>(QString::fromLatin1(field));
            ASSERT_NE(widget, nullptr);
            QWidget* line = widget;
            // A combo box is typed into through its inner line edit, so the focus and the key go
            // there.
            if (auto* box = qobject_cast<QComboBox*>(widget)) line = box->lineEdit();
            line->setFocus();
            QTest::keyClick(line, key.key, key.modifiers);
            // The fields are left empty, and a search without criteria finds all ten entries of
            // the table.
            EXPECT_EQ(form->FoundCount, 10);
        }
    }
}

TEST_F(EnterOnButtonsTest, EnterOnTheAboutWindowsOKClosesIt) {
    for (const auto& key : kEnterKeys) {
        SCOPED_TRACE(key.name);
        WithAboutOpen([&](dialogs::TForm2& about) {
            // Either the button already has the focus or no widget has it, as when the window is
            // not active. Focus on some other widget is a failure.
            ASSERT_TRUE(about.OKBtn->hasFocus() || QApplication::focusWidget() == nullptr);
            about.OKBtn->setFocus();
            QTest::keyClick(about.OKBtn, key.key, key.modifiers);
            EXPECT_FALSE(about.isVisible());
            // Accepted tells a press of the button from a dismissal such as Escape, which gives
            // Rejected.
            EXPECT_EQ(about.result(), QDialog::Accepted);
        });
    }
}

}  // namespace
}  // namespace uitest

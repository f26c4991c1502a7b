// The search panel as a person uses it: typing criteria enables the search
// commands, Enter, F3, the button and the menus search, Ctrl+F3 runs one
// extended search, Clear empties the fields; a failing search puts every
// control back; characters the table cannot hold as themselves never get in.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include "text/cp1251.h"
#include "ui/widgets/cursor.h"
#include "ui/widgets/win1251_guard.h"
#include "ui_support.h"

namespace uitest {
namespace {

using store::SortDir;
using store::TelBase;
using widgets::TMenuItem;

// Types text one key event a character (keyClicks cannot send Cyrillic).
void Type(QWidget* w, const QString& text) {
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void PressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

class SearchPanelTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        ShowActive();
    }
    QWidget* Line(QWidget* field) {
        if (auto* box = qobject_cast<QComboBox*>(field)) return box->lineEdit();
        return field;
    }
    std::vector<QString> Column(int col) {
        std::vector<QString> cells;
        for (int r = 1; r <= form->FoundCount; ++r) cells.push_back(form->DBTable->Cells(col, r).trimmed());
        return cells;
    }
    std::vector<bool> SearchCommandsEnabled() {
        return {form->mmFind_start->isEnabled(), form->mmFind_erase->isEnabled(), form->mmFind_startext->isEnabled(),
                form->pmAll_find->isEnabled(),   form->btStart->isEnabled(),      form->btErase->isEnabled()};
    }
};

TEST_F(SearchPanelTest, AnyTextInAnyFieldEnablesTheSixCommands) {
    const std::vector<bool> all(6, true), none(6, false);
    EXPECT_EQ(SearchCommandsEnabled(), none);
    for (QWidget* field :
         {static_cast<QWidget*>(form->DBFIO), static_cast<QWidget*>(form->DBTel), static_cast<QWidget*>(form->DBUl),
          static_cast<QWidget*>(form->DBDom), static_cast<QWidget*>(form->DBKv)}) {
        SCOPED_TRACE(field->objectName().toStdString());
        Line(field)->setFocus();
        Type(Line(field), QStringLiteral(" "));  // a blank is text too
        EXPECT_EQ(SearchCommandsEnabled(), all);
        QTest::keyClick(Line(field), Qt::Key_Backspace);
        EXPECT_EQ(SearchCommandsEnabled(), none);
    }
}

TEST_F(SearchPanelTest, EveryWayOfSearchingListsTheHits) {
    struct Case {
        const char* what;
        std::function<void()> search;
    };
    const Case cases[] = {
        {"Enter", [&] { PressEnter(form->DBFIO); }},
        {"F3", [&] { QTest::keySequence(form.get(), QKeySequence(Qt::Key_F3)); }},
        {"the button", [&] { QTest::mouseClick(form->btStart, Qt::LeftButton); }},
        {"the Find menu", [&] { form->mmFind_start->Action()->trigger(); }},
        {"the pop-up item", [&] { form->pmAll_find->Action()->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->btEraseClick(nullptr);
        form->ClearFound();
        form->DBFIO->setFocus();
        Type(form->DBFIO, QStringLiteral("Пет"));
        c.search();
        EXPECT_EQ(form->FoundCount, 3);
        EXPECT_EQ(Column(1), (std::vector<QString>{"Петров П.П.", "Петренко В.В.", "Петухов Е.Е."}));  // table order
        EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: 3     "));
        EXPECT_EQ(form->btStart->text(), QStringLiteral("Поиск"));
        EXPECT_EQ(widgets::ScreenCursor(), widgets::TCursor::crDefault);
    }
}

TEST_F(SearchPanelTest, CriteriaAsTyped) {
    struct Case {
        const char* what;
        std::function<void()> fill;
        int found;
    };
    const Case cases[] = {
        {"Enter in empty fields lists every record", [] {}, 10},
        {"blanks are searched as blanks", [&] { form->DBFIO->setText(QStringLiteral(" ")); }, 0},
        {"a street picked from the list, blanks and letter case included",
         [&] {
             form->DBUl->setCurrentIndex(1);  // "Мира" and its blanks
         },
         4},
        {"a street typed in small letters finds nothing", [&] { form->DBUl->setEditText(QStringLiteral("мира")); }, 0},
        {"house and flat together",
         [&] {
             form->DBDom->setText(QStringLiteral("12"));
             form->DBKv->setText(QStringLiteral("5"));
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->btEraseClick(nullptr);
        c.fill();
        PressEnter(form->DBFIO);
        EXPECT_EQ(form->FoundCount, c.found);
        EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: %1     ").arg(c.found));
        if (c.found == 0) {
            EXPECT_EQ(form->DBTable->RowCount(), 2);
            EXPECT_EQ(form->DBTable->Cells(1, 1), QString());
        } else {
            EXPECT_EQ(form->DBTable->RowCount(), c.found + 1);
        }
    }
}

TEST_F(SearchPanelTest, HitsComeInTheChosenOrder) {
    form->cbSort->SetItemIndex(ui::TForm1::siTel);
    form->cbSort->Tag = ui::TForm1::siTel;
    Type(form->DBFIO, QStringLiteral("Иван"));
    PressEnter(form->DBFIO);
    EXPECT_EQ(Column(0), (std::vector<QString>{"2123456", "2345678", "2999999"}));
    SortDir = 1;
    PressEnter(form->DBFIO);
    EXPECT_EQ(Column(0), (std::vector<QString>{"2999999", "2345678", "2123456"}));
    EXPECT_EQ(SortDir, 1);  // searching never reverses
}

TEST_F(SearchPanelTest, CtrlF3RunsOneExtendedSearch) {
    Type(form->DBTel, QStringLiteral("2?4"));
    QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_F3));
    EXPECT_EQ(form->FoundCount, 3);  // 2345678, 2345111, 2444444
    EXPECT_EQ(form->SearchMode(), ui::TForm1::smPlain);
    QTest::keySequence(form.get(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(form->FoundCount, 0);  // a plain search takes '?' as it is
}

TEST_F(SearchPanelTest, ClearingEmptiesTheFieldsAndKeepsTheList) {
    Type(form->DBFIO, QStringLiteral("Пет"));
    form->DBUl->setEditText(QStringLiteral("Ленина"));
    PressEnter(form->DBFIO);
    ASSERT_EQ(form->FoundCount, 3);
    for (auto clear : std::vector<std::function<void()>>{
             [&] { QTest::mouseClick(form->btErase, Qt::LeftButton); },
             [&] { form->mmFind_erase->Action()->trigger(); },
             [&] { QTest::keySequence(form.get(), QKeySequence(Qt::SHIFT | Qt::Key_Delete)); }}) {
        Type(form->DBKv, QStringLiteral("1"));
        form->btStart->setFocus();
        clear();
        for (QString text : {form->DBFIO->text(), form->DBTel->text(), form->DBUl->currentText(), form->DBDom->text(),
                             form->DBKv->text()})
            EXPECT_EQ(text, QString());
        EXPECT_EQ(SearchCommandsEnabled(), std::vector<bool>(6, false));
        EXPECT_EQ(QApplication::focusWidget(), form->DBFIO);
        EXPECT_EQ(form->FoundCount, 3);
        EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: 3     "));
    }
}

// Keys go where a person's keys go: to the widget that took the focus from
// a click into the field, which for the street is the combo box itself, not
// its inner line edit.
QWidget* ClickInto(QWidget* field) {
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() / 3, field->height() / 2));
    return QApplication::focusWidget();
}

TEST_F(SearchPanelTest, EnterInEveryFieldSearches) {
    struct Case {
        QWidget* field;
        const char* typed;
        int found;
    };
    const Case cases[] = {
        {form->DBFIO, "Пет", 3}, {form->DBTel, "23", 3}, {form->DBUl, "Ленина", 3},
        {form->DBDom, "12", 2},  {form->DBKv, "5", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        form->btEraseClick(nullptr);
        form->FoundCount = 0;
        form->ClearFound();
        form->ShowFoundCount();
        QWidget* focused = ClickInto(c.field);
        ASSERT_EQ(focused, c.field);
        Type(focused, QString::fromUtf8(c.typed));
        PressEnter(focused);
        EXPECT_EQ(form->FoundCount, c.found);
        EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: %1     ").arg(c.found));
    }
}

TEST_F(SearchPanelTest, EnterAfterPickingAStreetFromTheList) {
    QWidget* focused = ClickInto(form->DBUl);
    QTest::keyClick(focused, Qt::Key_Down);  // from "Ленина" to the next street, "Мира" and its blanks
    ASSERT_EQ(form->DBUl->currentText().trimmed(), QStringLiteral("Мира"));
    PressEnter(focused);
    EXPECT_EQ(form->FoundCount, 4);
    EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: 4     "));
}

TEST_F(SearchPanelTest, ShiftDelInEveryFieldClearsTheCriteria) {
    QApplication::clipboard()->setText(QStringLiteral("буфер"));
    for (QWidget* field :
         {static_cast<QWidget*>(form->DBFIO), static_cast<QWidget*>(form->DBTel), static_cast<QWidget*>(form->DBUl),
          static_cast<QWidget*>(form->DBDom), static_cast<QWidget*>(form->DBKv)}) {
        SCOPED_TRACE(field->objectName().toStdString());
        form->DBFIO->setText(QStringLiteral("Пет"));
        QWidget* focused = ClickInto(field);
        ASSERT_EQ(focused, field);
        Type(focused, QStringLiteral("1"));
        if (auto* line = qobject_cast<QLineEdit*>(focused)) line->selectAll();
        if (auto* box = qobject_cast<QComboBox*>(focused)) box->lineEdit()->selectAll();
        QTest::keySequence(focused, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
        for (QString text : {form->DBFIO->text(), form->DBTel->text(), form->DBUl->currentText(), form->DBDom->text(),
                             form->DBKv->text()})
            EXPECT_EQ(text, QString());
        EXPECT_EQ(SearchCommandsEnabled(), std::vector<bool>(6, false));
        EXPECT_EQ(QApplication::focusWidget(), form->DBFIO);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("буфер"));  // nothing was cut
    }
}

// The store fails in the middle of a search: the error is shown, and the
// caption, the cursor, the extended mode and the list are put back.
TEST_F(SearchPanelTest, AFailedSearchLeavesNothingBehind) {
    PressEnter(form->DBFIO);
    ASSERT_EQ(form->FoundCount, 10);
    TelBase->Close();  // every read now fails
    for (auto search : std::vector<std::function<void()>>{
             [&] { PressEnter(form->DBFIO); },
             [&] { QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_F3)); }}) {
        dialogs.Messages.clear();
        form->DBFIO->setText(QStringLiteral("П"));
        search();
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Messages[0].Caption, QStringLiteral("Abonix_2"));
        EXPECT_EQ(form->btStart->text(), QStringLiteral("Поиск"));
        EXPECT_EQ(form->SearchMode(), ui::TForm1::smPlain);
        EXPECT_EQ(widgets::ScreenCursor(), widgets::TCursor::crDefault);
        EXPECT_EQ(form->FoundCount, 0);
        EXPECT_EQ(form->DBTable->RowCount(), 2);
        EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: 0     "));
    }
}

// Typed or pasted, text that the table cannot hold as itself leaves the
// field as it was and says why beside it: characters outside code page 1251,
// the signs of 1251 that code page 866 would store as other characters, and
// control characters.
TEST_F(SearchPanelTest, FieldsRefuseWhatTheTableCannotHold) {
    for (QWidget* field :
         {static_cast<QWidget*>(form->DBFIO), static_cast<QWidget*>(form->DBTel), static_cast<QWidget*>(form->DBUl),
          static_cast<QWidget*>(form->DBDom), static_cast<QWidget*>(form->DBKv)}) {
        SCOPED_TRACE(field->objectName().toStdString());
        auto* line = qobject_cast<QLineEdit*>(Line(field));
        ASSERT_NE(line, nullptr);
        line->setFocus();
        line->clear();
        Type(line, QStringLiteral("Ё1"));
        for (const char32_t ch : {U'中', U'«', U'–', U'—', U'…', U'“', U'€', U'Є', U'Ї', U'№'}) {
            SCOPED_TRACE(static_cast<unsigned>(ch));
            QToolTip::hideText();
            Type(line, QString::fromUcs4(&ch, 1));
            EXPECT_EQ(line->text(), QStringLiteral("Ё1"));
            EXPECT_EQ(QToolTip::text(), widgets::UnholdableMessage(ch));
        }
        QToolTip::hideText();

        const struct {
            QString pasted;
            char32_t refused;
        } pastes[] = {{QStringLiteral("Ивß"), U'ß'}, {QStringLiteral("Ив€"), U'€'}, {QStringLiteral("a\tb"), U'\t'}};
        for (const auto& paste : pastes) {
            QApplication::clipboard()->setText(paste.pasted);
            QTest::keySequence(line, QKeySequence::Paste);
            EXPECT_EQ(line->text(), QStringLiteral("Ё1"));
            EXPECT_EQ(QToolTip::text(), widgets::UnholdableMessage(paste.refused));
        }
        QApplication::clipboard()->setText(QStringLiteral("Ив-5"));
        QTest::keySequence(line, QKeySequence::Paste);
        EXPECT_EQ(line->text(), QStringLiteral("Ё1Ив-5"));
        line->clear();
    }
    EXPECT_EQ(widgets::UnholdableMessage(U'\t').left(29), QStringLiteral("Управляющий символ U+0009 не "));
}

// The note on a refusal stays while refusals go on and while other fields
// change, and goes at the field's next accepted change, whatever made it.
TEST_F(SearchPanelTest, TheRefusalNoteGoesAtTheFieldsNextAcceptedChange) {
    struct Change {
        const char* what;
        std::function<void(QLineEdit&)> make;
        QString after;
    };
    const Change changes[] = {
        {"typing 15", [](QLineEdit& line) { Type(&line, QStringLiteral("15")); }, QStringLiteral("115")},
        {"Backspace", [](QLineEdit& line) { QTest::keyClick(&line, Qt::Key_Backspace); }, QString()},
        {"a paste",
         [](QLineEdit& line) {
             QApplication::clipboard()->setText(QStringLiteral("Ив"));
             QTest::keySequence(&line, QKeySequence::Paste);
         },
         QStringLiteral("1Ив")},
        {"the Clear button", [this](QLineEdit&) { form->btErase->click(); }, QString()},
    };
    for (QWidget* field :
         {static_cast<QWidget*>(form->DBFIO), static_cast<QWidget*>(form->DBTel), static_cast<QWidget*>(form->DBUl),
          static_cast<QWidget*>(form->DBDom), static_cast<QWidget*>(form->DBKv)}) {
        for (const auto& change : changes) {
            SCOPED_TRACE(field->objectName().toStdString() + ", " + change.what);
            auto* line = qobject_cast<QLineEdit*>(Line(field));
            ASSERT_NE(line, nullptr);
            form->btEraseClick(nullptr);
            line->setFocus();
            Type(line, QStringLiteral("1№"));
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), widgets::UnholdableMessage(U'№'));
            Type(line, QStringLiteral("€"));
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), widgets::UnholdableMessage(U'€'));
            QLineEdit* other = qobject_cast<QLineEdit*>(Line(field == form->DBKv ? form->DBDom : form->DBKv));
            other->setText(QStringLiteral("7"));
            EXPECT_TRUE(QToolTip::isVisible()) << "after a change of another field";

            change.make(*line);
            EXPECT_EQ(line->text(), change.after);
            EXPECT_FALSE(QToolTip::isVisible());
            EXPECT_EQ(ShownNote(), nullptr);
        }
    }
}

// The note, wider than the window on one line, wraps within the window
// just beside the field it speaks of.
TEST_F(SearchPanelTest, TheRefusalNoteWrapsWithinTheWindowBesideItsField) {
    for (QWidget* field :
         {static_cast<QWidget*>(form->DBFIO), static_cast<QWidget*>(form->DBTel), static_cast<QWidget*>(form->DBUl),
          static_cast<QWidget*>(form->DBDom), static_cast<QWidget*>(form->DBKv)}) {
        SCOPED_TRACE(field->objectName().toStdString());
        Line(field)->setFocus();
        Type(Line(field), QStringLiteral("№"));
        ExpectNoteWithinWindow(*form, *field);
        form->btEraseClick(nullptr);
    }
}

// A value an older program stored with such a sign (here 0xB9, the number
// sign of 1251) is shown as it is, without a note, and may be edited
// around; only a new one is refused.
TEST_F(SearchPanelTest, ASignTheProgramShowsStaysWhileTheUserEditsAroundIt) {
    form->DBDom->SetText1251(
        "\xB9"
        "5");
    QToolTip::hideText();
    form->DBDom->setFocus();
    form->DBDom->end(false);
    Type(form->DBDom, QStringLiteral("а"));
    EXPECT_EQ(form->DBDom->text(), QStringLiteral("№5а"));
    EXPECT_TRUE(QToolTip::text().isEmpty()) << QToolTip::text().toStdString();
    Type(form->DBDom, QStringLiteral("№"));
    EXPECT_EQ(form->DBDom->text(), QStringLiteral("№5а"));
    EXPECT_EQ(QToolTip::text(), widgets::UnholdableMessage(U'№'));
    QTest::keyClick(form->DBDom, Qt::Key_Home);
    QTest::keyClick(form->DBDom, Qt::Key_Delete);
    EXPECT_EQ(form->DBDom->text(), QStringLiteral("5а"));
}

}  // namespace
}  // namespace uitest

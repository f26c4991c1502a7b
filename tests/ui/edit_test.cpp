// Edit mode: the states and the enabled state of every command in each,
// saving changed and new entries into the table file and the registration,
// deleting, Enter and closing during an edit, and the table read back by
// other programs.
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolTip>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "registration/registration_key.h"
#include "registry/registry.h"
#include "rename_over.h"
#include "session_support.h"
#include "text/cp1251.h"
#include "text/dos_win.h"
#include "ui/widgets/field_note.h"

namespace uitest {
namespace {

using store::TelBase;
using widgets::TMenuItem;

// Drives the main form through edit mode with its menu items, buttons and fields, then compares
// the table file, the stored registration, the grid and the captions with what the step should
// leave. The expected file is built by applying the same change to a fresh SmallPhoneBook and
// comparing all bytes, so a stray write anywhere shows up. Tests that loop over cases register a
// new table and create a new form for each, while the state test runs its steps on one form in
// sequence. Others change the file or the registration behind the form's back, and messages are
// collected in dialogs.
class EditModeTest : public SessionTest {};

// Takes two steps, from the DOS bytes of the file to Windows-1251 and from there to UTF-8, so that
// record bytes can be compared with the text of the grid.
std::string Utf8FromDos(const std::string& dos) { return text::Cp1251ToUtf8(DosToWin(dos)); }

// The commands whose enabled state edit mode sets, in groups that always
// move together, and the five search commands that follow the fields.
struct EditGroup {
    // Appears in the expected strings of the state test, so renaming a group means changing those
    // strings too.
    const char* name;
    // Each function reads one command's enabled state from the form it is given.
    std::vector<std::function<bool(const ui::TForm1&)>> members;
};

// Takes a pointer to member instead of a menu item, so one list built once works for any form
// passed in, including those created later by other cases.
std::function<bool(const ui::TForm1&)> Item(TMenuItem* ui::TForm1::*item) {
    return [item](const ui::TForm1& f) { return (f.*item)->isEnabled(); };
}

const std::vector<EditGroup>& Groups() {
    using F = ui::TForm1;
    // Built on the first call and then shared. The order here is the order of the names in the
    // string EnabledGroups returns, so moving a group would break the expected values of the state
    // test.
    static const std::vector<EditGroup> groups{
        {"edit", {Item(&F::mmEdit_edit), Item(&F::pmSort_edit)}},
        {"ins", {Item(&F::mmEdit_ins), Item(&F::pmSort_ins), Item(&F::pmAll_ins)}},
        {"del", {Item(&F::mmEdit_del), Item(&F::pmSort_del)}},
        {"onoff", {Item(&F::mmEdit_on), Item(&F::mmEdit_off)}},
        {"save", {Item(&F::mmEdit_save), Item(&F::mmEdit_undo), Item(&F::pmAll_save), Item(&F::pmAll_cancel)}},
        {"find", {Item(&F::pmAll_find)}},
        {"unlocked",
         {[](const F& f) { return f.cbSort->isEnabled(); }, [](const F& f) { return f.mmFind->isEnabled(); },
          Item(&F::mmBase_fileopen), [](const F& f) { return f.mmSort->isEnabled(); }, Item(&F::pmSort_tel),
          Item(&F::pmSort_fio), Item(&F::pmSort_adr), Item(&F::pmSort_no)}},
        {"buttons",
         {[](const F& f) { return f.btStart->isEnabled(); }, [](const F& f) { return f.btErase->isEnabled(); },
          Item(&F::mmFind_start), Item(&F::mmFind_erase), Item(&F::mmFind_startext)}},
    };
    return groups;
}

// The names of the enabled groups; a group whose members disagree shows as "name?".
std::string EnabledGroups(const ui::TForm1& f) {
    // A group with no enabled member is left out, one with all enabled gives its name, and
    // anything between adds a question mark. If two of the four "save" commands were enabled, the
    // result would hold "save?", which matches no expected string and so points at the group that
    // fell apart.
    std::string out;
    for (const auto& group : Groups()) {
        int on = 0;
        for (const auto& enabled : group.members) on += enabled(f) ? 1 : 0;
        if (on == 0) continue;
        if (!out.empty()) out += ' ';
        out += group.name;
        if (on != static_cast<int>(group.members.size())) out += '?';
    }
    return out;
}

// "shown", "hidden" or "mixed" for the fifteen editing items.
std::string EditingItems(const ui::TForm1& f) {
    // The 15 compared below has to equal the number of entries in this array; an item added here
    // without changing it would make a fully shown set read as "mixed".
    const TMenuItem* items[] = {f.mmEdit_1,    f.mmEdit_edit, f.mmEdit_del, f.mmEdit_ins,   f.mmEdit_2,
                                f.mmEdit_save, f.mmEdit_undo, f.pmSort_1,   f.pmSort_edit,  f.pmSort_del,
                                f.pmSort_ins,  f.pmAll_ins,   f.pmAll_save, f.pmAll_cancel, f.pmAll_2};
    int shown = 0;
    for (const auto* item : items) shown += item->isVisible() ? 1 : 0;
    return shown == 15 ? "shown" : shown == 0 ? "hidden" : "mixed";
}

// The steps build on each other: each starts from the state the previous one left, so a row can't
// be moved, dropped or inserted without working through the expectations after it.
TEST_F(EditModeTest, EveryStateAndTheWaysBetweenThem) {
    using F = ui::TForm1;
    struct Step {
        const char* what;
        std::function<void(F&)> act;
        const char* items;
        bool onChecked;
        // The output of EnabledGroups, group names separated by one blank.
        const char* enabled;
        // The captions of btStart and btErase joined by a bar. During an edit these two buttons
        // save and cancel instead of searching and clearing.
        const char* captions;
        // 1 for a change and 2 for an addition. Cancelling sets it to 0 but saving doesn't: after
        // the added entry is saved it still reads 2, and deleting leaves it so. It therefore can't
        // be used alone to tell whether an edit is under way.
        int editAction;
        int found;
    };
    // Some rows are easy to take for mistakes. At the start the "save" group counts as enabled
    // although its items are hidden. After a change is cancelled the "edit" group stays disabled
    // until the mode is switched off and on again with entries listed. The first caption is
    // "Поиск" until an edit has ended and "Пуск" from then on.
    const Step steps[] = {
        {"start: off", [](F&) {}, "hidden", false, "edit ins del onoff save unlocked", "Поиск|Очистить", 0, 0},
        {"on with an empty grid", [](F& f) { f.mmEdit_on->Click(); }, "shown", true, "ins onoff unlocked",
         "Поиск|Очистить", 0, 0},
        {"a search lists three",
         [](F& f) {
             f.DBFIO->setText(QStringLiteral("Иван"));
             f.btStart->click();
         },
         "shown", true, "edit ins del onoff find unlocked buttons", "Поиск|Очистить", 0, 3},
        {"changing the first", [](F& f) { f.pmSort_edit->Click(); }, "shown", true, "save buttons", "Сохранить|Отменть",
         1, 3},
        {"cancel by the Clear button", [](F& f) { f.btErase->click(); }, "shown", true, "ins del onoff find unlocked",
         "Пуск|Очистить", 0, 3},
        {"off", [](F& f) { f.mmEdit_off->Click(); }, "hidden", false, "ins del onoff find unlocked", "Пуск|Очистить", 0,
         3},
        {"on again: set afresh", [](F& f) { f.mmEdit_on->Click(); }, "shown", true, "edit ins del onoff find unlocked",
         "Пуск|Очистить", 0, 3},
        {"adding", [](F& f) { f.pmAll_ins->Click(); }, "shown", true, "save", "Сохранить|Отменть", 2, 3},
        {"saving with all five empty does nothing", [](F& f) { f.pmAll_save->Click(); }, "shown", true, "save",
         "Сохранить|Отменть", 2, 3},
        {"typing a surname", [](F& f) { f.DBFIO->setText(QStringLiteral("Новиков Н.Н.")); }, "shown", true,
         "save buttons", "Сохранить|Отменть", 2, 3},
        {"saving by the Search button", [](F& f) { f.btStart->click(); }, "shown", true, "edit ins del onoff unlocked",
         "Пуск|Очистить", 2, 1},
        {"deleting the saved entry", [](F& f) { f.pmSort_del->Click(); }, "shown", true, "ins onoff unlocked",
         "Пуск|Очистить", 2, 0},
        {"adding with nothing listed", [](F& f) { f.mmEdit_ins->Click(); }, "shown", true, "save", "Сохранить|Отменть",
         2, 0},
        {"cancel leaves delete disabled", [](F& f) { f.pmAll_cancel->Click(); }, "shown", true,
         "ins onoff find unlocked", "Пуск|Очистить", 0, 0},
        {"off again", [](F& f) { f.mmEdit_off->Click(); }, "hidden", false, "ins onoff find unlocked", "Пуск|Очистить",
         0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*form);
        EXPECT_EQ(EditingItems(*form), step.items);
        EXPECT_EQ(form->mmEdit_on->isChecked(), step.onChecked);
        EXPECT_EQ(form->mmEdit_off->isChecked(), !step.onChecked);
        EXPECT_EQ(EnabledGroups(*form), step.enabled);
        EXPECT_EQ((form->btStart->text() + QLatin1Char('|') + form->btErase->text()).toStdString(), step.captions);
        EXPECT_EQ(form->EditAction(), step.editAction);
        EXPECT_EQ(form->FoundCount, step.found);
        // None of these steps may show a message, not even saving with all fields empty.
        EXPECT_TRUE(dialogs.Messages.empty());
    }
}

// An entry's values in UTF-8, the phone first, as the file has them.
testkit::DbfRow Entry(std::initializer_list<const char*> values) { return Row(values); }

TEST_F(EditModeTest, ChangingFillsTheFieldsAsStoredBlanksIncluded) {
    form->mmEdit_on->Click();
    SearchFio("Петров");
    form->mmEdit_edit->Click();
    // The field shows the stored value at its full width: 11 characters and 19 blanks make 30. The
    // others follow the same rule, with widths of 10 for the phone, 30 for the street, 6 for the
    // house and 5 for the flat.
    EXPECT_EQ(form->DBFIO->text(), QStringLiteral("Петров П.П.") + QString(19, QLatin1Char(' ')));
    EXPECT_EQ(form->DBTel->text(), QStringLiteral("2345111   "));
    EXPECT_EQ(form->DBUl->currentText(), QStringLiteral("Ленина") + QString(24, QLatin1Char(' ')));
    EXPECT_EQ(form->DBDom->text(), QStringLiteral("12    "));
    EXPECT_EQ(form->DBKv->text(), QStringLiteral("3    "));
    // Record numbers start at 1, so this is rows[1] of the phone book.
    EXPECT_EQ(form->EditRec.RecNo, 2);
}

// Types text one key event a character (keyClicks cannot send Cyrillic).
void Type(QWidget* w, const QString& text) {
    // The character travels as the event's text and the key code is left unknown. Each one arrives
    // as a separate press and release, so the field handles every stage of a growing text, as it
    // does for a person typing.
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Takes every note off the screen at once (hideText would leave it a moment).
void CloseNotes() {
    // Qt shows a tool tip in a top-level widget with this object name, which is how it is told
    // from the other windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("qtooltip_label")) w->close();
}

// Qt shares one tool tip across the program, so its text is compared as well as its visibility;
// some other tip on the screen doesn't count.
bool OverLengthNoted(int length) {
    return QToolTip::isVisible() && QToolTip::text() == widgets::OverLengthMessage(length);
}

// What is typed at once into a field of an entry taken for a change goes
// before its value, not after the blanks that fill it to the field's width.
TEST_F(EditModeTest, TypedAtOnceIntoAnEntryTakenForAChangeGoesBeforeItsValue) {
    struct Case {
        const char* field;  // its object name
        const char* typed;
        testkit::DbfRow saved;
    };
    // Each row is the whole record after typing one character at the front of one field. A "9"
    // before "2345111   " makes 11 characters, and saving cuts the last blank, which leaves
    // "92345111" and loses nothing of the value.
    const Case cases[] = {
        {"DBFIO", "А", Entry({"2345111", "АПетров П.П.", "Ленина", "12", "3"})},
        {"DBTel", "9", Entry({"92345111", "Петров П.П.", "Ленина", "12", "3"})},
        {"DBUl", "Б", Entry({"2345111", "Петров П.П.", "БЛенина", "12", "3"})},
        {"DBDom", "1", Entry({"2345111", "Петров П.П.", "Ленина", "112", "3"})},
        {"DBKv", "1", Entry({"2345111", "Петров П.П.", "Ленина", "12", "13"})},
    };
    for (const auto& c : cases) {
        // Every case saves into the file, so each begins with the ten original entries and a new
        // form.
        RegisterTable(SmallPhoneBook());
        CreateForm(96);
        ShowActive();
        QWidget* field = form->findChild<QWidget*>(QString::fromLatin1(c.field));
        SCOPED_TRACE(field->objectName().toStdString());
        form->mmEdit_on->Click();
        SearchFio("Петров");
        form->mmEdit_edit->Click();
        // QLineEdit leaves the cursor at the end after setText, behind the filling blanks, where
        // typed text would be cut off on saving. All five have to stand at 0; the street's line
        // edit is reached through its combo box.
        for (QLineEdit* line :
             {static_cast<QLineEdit*>(form->DBFIO), static_cast<QLineEdit*>(form->DBTel), form->DBUl->lineEdit(),
              static_cast<QLineEdit*>(form->DBDom), static_cast<QLineEdit*>(form->DBKv)})
            EXPECT_EQ(line->cursorPosition(), 0);
        // Clears any note raised before, so that the check below concerns what is typed next.
        CloseNotes();
        field->setFocus();
        Type(field, QString::fromUtf8(c.typed));
        EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();  // only blanks go
        form->btStart->click();

        // Only the typed field of the second record may differ, and the comparison covers the
        // complete file.
        testkit::DbfTable expected = SmallPhoneBook();
        expected.rows[1] = c.saved;
        EXPECT_EQ(testkit::ReadFileBytes(tablePath), expected.Bytes());
    }
}

// While an entry is changed or added, a text that grows past its field (the
// blanks that fill a value aside) is noted beside the field before saving
// cuts it; a search criterion is never noted.
TEST_F(EditModeTest, ATextLongerThanItsFieldIsNotedBeforeSaving) {
    // Search leaves edit mode off, Add begins a new entry, and Change loads an existing one with
    // its blanks.
    enum Mode { Search, Add, Change };
    struct Case {
        const char* what;
        Mode mode;
        const char* field;  // its object name
        const char* typed;
        int noted;  // the field's length the note names, 0: no note
    };
    // Trailing blanks don't count towards the length. "А" before the padded surname makes 31
    // characters, but the last ones are blanks, so there is no note. "34567" before the house "12"
    // makes "3456712", 7 characters in a field of 6, and is noted. The street and surname typed
    // here are 31 characters long, one over their 30.
    const Case cases[] = {
        {"a flat of 5", Add, "DBKv", "12345", 0},
        {"a flat of 6", Add, "DBKv", "123456", 5},
        {"a phone of 11", Add, "DBTel", "12345678901", 10},
        {"a street of 31", Add, "DBUl", "Большая Почтовая улица, дом 1-3", 30},
        {"a surname of 31", Add, "DBFIO", "Константинопольский-Щедрин К.К.", 30},
        {"a letter before a padded value", Change, "DBFIO", "А", 0},
        {"a house grown past 6", Change, "DBDom", "34567", 6},
        {"a long criterion", Search, "DBKv", "123456", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterTable(SmallPhoneBook());
        CreateForm(96);
        ShowActive();
        if (c.mode != Search) form->mmEdit_on->Click();
        if (c.mode == Change) {
            // The search has to come first, because a change works on an entry in the results
            // list.
            SearchFio("Петров");
            form->mmEdit_edit->Click();
        }
        if (c.mode == Add) form->mmEdit_ins->Click();
        CloseNotes();
        QWidget* field = form->findChild<QWidget*>(QString::fromLatin1(c.field));
        field->setFocus();
        Type(field, QString::fromUtf8(c.typed));
        if (c.noted) {
            EXPECT_TRUE(OverLengthNoted(c.noted)) << QToolTip::text().toStdString();
        } else {
            EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
        }
    }
}

// Once the edit is over, the fields are criteria again and are not noted.
TEST_F(EditModeTest, AfterAnEditLongCriteriaAreNotNoted) {
    ShowActive();
    form->mmEdit_on->Click();
    form->mmEdit_ins->Click();
    // Ends the addition but leaves edit mode on, so what is tested is that notes depend on an edit
    // under way and not on the mode.
    form->mmEdit_undo->Click();
    CloseNotes();
    form->DBKv->setFocus();
    // Seven characters in a field of five would be noted during an edit.
    Type(form->DBKv, QStringLiteral("1234567"));
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
}

TEST(FieldNote, TheOverLengthNoteNamesTheFieldsLength) {
    // The Russian word follows the number: an ending of 1 takes "знак", 2 to 4 "знака", the rest
    // "знаков". Numbers ending in 11 or 12 are the exception and take "знаков", so 21 gives "знак"
    // but 111 gives "знаков", while 254 goes by its 4. The cases cover both sides of these limits.
    const struct {
        int length;
        const char* words;
    } cases[] = {{1, "1 знак"},     {2, "2 знака"},      {4, "4 знака"},    {5, "5 знаков"}, {6, "6 знаков"},
                 {10, "10 знаков"}, {11, "11 знаков"},   {12, "12 знаков"}, {21, "21 знак"}, {22, "22 знака"},
                 {30, "30 знаков"}, {111, "111 знаков"}, {254, "254 знака"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(widgets::OverLengthMessage(c.length),
                  QStringLiteral("Текст длиннее, чем вмещает поле базы (%1): при сохранении лишнее в конце будет "
                                 "отброшено.")
                      .arg(QString::fromUtf8(c.words)));
    }
}

TEST_F(EditModeTest, SavingWritesTheTableFileAndTheRegistration) {
    struct Case {
        const char* what;
        const char* changeFio;  // the entry to change; null: add one
        // Pairs of a field, given as a pointer to member, and the text to put in it. Fields not
        // listed keep what the form has in them: the stored value in a change, nothing in an
        // addition.
        std::vector<std::pair<widgets::TEdit * ui::TForm1::*, const char*>> typed;
        // Separate because the street is a combo box and has no place in the list of TEdit
        // members; null leaves it as it is.
        const char* typedStreet;
        bool saved;
        // Counts from 0, one less than the record number the form uses.
        int changedRow;  // index of the row that changes; -1: a row is appended
        testkit::DbfRow row;
        int count;
    };
    using F = ui::TForm1;
    // The cuts can be counted: 12 digits of the phone become the first 10, and the surname loses
    // everything after its 30th character, which leaves "К.К" without the last dot. The last two
    // cases mark the limit of an empty entry: a single blank in one field is enough to append a
    // record, while five empty fields save nothing.
    const Case cases[] = {
        {"a changed entry",
         "Петров",
         {{&F::DBTel, "2345112"}},
         nullptr,
         true,
         1,
         Entry({"2345112", "Петров П.П.", "Ленина", "12", "3"}),
         10},
        {"a new entry",
         nullptr,
         {{&F::DBTel, "2999000"}, {&F::DBFIO, "Новиков Н.Н."}, {&F::DBDom, "4"}, {&F::DBKv, "8"}},
         "Мира",
         true,
         -1,
         Entry({"2999000", "Новиков Н.Н.", "Мира", "4", "8"}),
         11},
        {"a value longer than its field is cut",
         nullptr,
         {{&F::DBFIO, "Константинопольский-Щедрин К.К.Н."}, {&F::DBTel, "123456789012"}},
         nullptr,
         true,
         -1,
         Entry({"1234567890", "Константинопольский-Щедрин К.К", "", "", ""}),
         11},
        {"one blank appends an entry of blanks", nullptr, {{&F::DBKv, " "}}, nullptr, true, -1, Entry({}), 11},
        {"all five empty: nothing", nullptr, {}, nullptr, false, -1, {}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterTable(SmallPhoneBook());
        CreateForm(96);
        form->mmEdit_on->Click();
        if (c.changeFio) {
            SearchFio(c.changeFio);
            form->mmEdit_edit->Click();
        } else {
            form->mmEdit_ins->Click();
        }
        // form is a smart pointer, which has no operator for pointers to members, so the plain
        // pointer is taken first.
        for (const auto& [field, value] : c.typed) (form.get()->*field)->setText(QString::fromUtf8(value));
        if (c.typedStreet) form->DBUl->setEditText(QString::fromUtf8(c.typedStreet));
        form->btStart->click();

        testkit::DbfTable expected = SmallPhoneBook();
        // At most one of these two lines applies. When nothing is saved, neither does, and the
        // file has to match the original byte for byte.
        if (c.saved && c.changedRow >= 0) expected.rows[static_cast<std::size_t>(c.changedRow)] = c.row;
        if (c.saved && c.changedRow < 0) expected.rows.push_back(c.row);
        EXPECT_EQ(testkit::ReadFileBytes(tablePath), expected.Bytes());
        EXPECT_EQ(StoredRegistration().RecCount(), c.count);
        EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: %1  ").arg(c.count));
        EXPECT_TRUE(dialogs.Messages.empty());
        // A refused save keeps the edit open: the button still offers to save and the mode can't
        // be switched. The checks below describe a finished save, so this case stops here.
        if (!c.saved) {
            EXPECT_EQ(form->btStart->text(), QStringLiteral("Сохранить"));
            EXPECT_FALSE(form->mmEdit_on->isEnabled());
            continue;
        }
        // The grid lists the entry as read back from the file.
        EXPECT_EQ(form->FoundCount, 1);
        // One row of headings and one entry.
        EXPECT_EQ(form->DBTable->RowCount(), 2);
        // The first byte of a DBF record is its deletion mark, so the phone takes bytes 1 to 10
        // and the surname bytes 11 to 40. Comparing with these bytes includes the filling blanks
        // and the cut made by saving.
        const std::string record = testkit::RecordBytes(expected, c.row);
        EXPECT_EQ(form->DBTable->Cells(0, 1).toStdString(), Utf8FromDos(record.substr(1, 10)));
        EXPECT_EQ(form->DBTable->Cells(1, 1).toStdString(), Utf8FromDos(record.substr(11, 30)));
        EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: 1     "));
        // After a save the fields are empty and serve as search criteria again, which is also why
        // both buttons below are disabled.
        for (QString text : {form->DBFIO->text(), form->DBTel->text(), form->DBUl->currentText(), form->DBDom->text(),
                             form->DBKv->text()})
            EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(form->btStart->text(), QStringLiteral("Пуск"));
        EXPECT_EQ(form->btErase->text(), QStringLiteral("Очистить"));
        EXPECT_FALSE(form->btStart->isEnabled());
        EXPECT_FALSE(form->btErase->isEnabled());
        // A changed entry keeps its number, so index 1 gives 2; one added to the ten gets 11.
        EXPECT_EQ(form->EditRec.RecNo, c.changedRow >= 0 ? c.changedRow + 1 : 11);
    }
}

TEST_F(EditModeTest, DeletingTheSelectedEntryMovesTheLastIntoItsPlace) {
    struct Case {
        const char* fio;
        // Row 0 holds the headings, so the first entry found is row 1.
        int row;      // the selected grid row
        int deleted;  // its record number
    };
    // "Иван" finds records 1, 4 and 9, and its third row is therefore record 9. "Борисов" is
    // record 10, the last one, where there is nothing to move and the file just gets shorter.
    const Case cases[] = {{"Петров", 1, 2}, {"Иван", 3, 9}, {"Борисов", 1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fio);
        RegisterTable(SmallPhoneBook());
        CreateForm(96);
        form->mmEdit_on->Click();
        SearchFio(c.fio);
        // Deleting works on the selected row, so the selection is set after the search that fills
        // the grid.
        form->DBTable->SetRow(c.row);
        form->mmEdit_del->Click();

        testkit::DbfTable expected = SmallPhoneBook();
        // Deleting record 2 of 10 puts record 10 in its place and leaves 9, so the order of the
        // file changes. For record 10 the row is copied onto itself and then removed.
        expected.rows[static_cast<std::size_t>(c.deleted - 1)] = expected.rows.back();
        expected.rows.pop_back();
        EXPECT_EQ(testkit::ReadFileBytes(tablePath), expected.Bytes());
        EXPECT_EQ(StoredRegistration().RecCount(), 9);
        EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 9  "));
        EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: 0     "));
        // The whole list is cleared, including the other entries the search had found, because the
        // moved record now has another number.
        EXPECT_EQ(form->FoundCount, 0);
        // An empty grid still has its headings and one blank row, as the loop below confirms.
        EXPECT_EQ(form->DBTable->RowCount(), 2);
        for (int col = 0; col < 5; ++col) EXPECT_TRUE(form->DBTable->Cells(col, 1).isEmpty());
        EXPECT_TRUE(form->DBFIO->text().isEmpty());
        // With nothing listed there is no entry to change or delete until the next search.
        EXPECT_FALSE(form->mmEdit_edit->isEnabled());
        EXPECT_FALSE(form->mmEdit_del->isEnabled());
        EXPECT_TRUE(dialogs.Messages.empty());
    }
}

TEST_F(EditModeTest, EnterDuringAnEditDoesNothing) {
    form->mmEdit_on->Click();
    SearchFio("Иван");
    form->mmEdit_edit->Click();
    form->DBFIO->setText(QStringLiteral("Пет"));
    // Read after the field is altered and before the key, so the comparison below shows what Enter
    // itself does to the file.
    const std::string before = testkit::ReadFileBytes(tablePath);
    QTest::keyClick(form->DBFIO, Qt::Key_Return);
    EXPECT_EQ(form->FoundCount, 3);
    EXPECT_EQ(form->DBTable->RowCount(), 4);
    // The edit is still open: the caption and the locked mode switch are as they were before the
    // key.
    EXPECT_EQ(form->btStart->text(), QStringLiteral("Сохранить"));
    EXPECT_FALSE(form->mmEdit_on->isEnabled());
    EXPECT_EQ(testkit::ReadFileBytes(tablePath), before);

    // Once the edit is over, Enter searches again.
    form->mmEdit_undo->Click();
    form->DBFIO->setText(QStringLiteral("Пет"));
    QTest::keyClick(form->DBFIO, Qt::Key_Return);
    EXPECT_EQ(form->FoundCount, 3);
    // "Иван" and "Пет" both find three entries, so the count alone can't tell the two searches
    // apart; the surname in the first row shows that the new one ran.
    EXPECT_EQ(form->DBTable->Cells(1, 1).trimmed(), QStringLiteral("Петров П.П."));
}

TEST_F(EditModeTest, ClosingDuringAnEditDropsItAndRemembersEditModeOn) {
    // Switches the saving of settings on; otherwise the restart would leave no stored value to
    // look at.
    form->mmBase_opt->Click();
    form->mmEdit_on->Click();
    SearchFio("Петров");
    form->mmEdit_edit->Click();
    form->DBTel->setText(QStringLiteral("7777777"));
    const std::string before = testkit::ReadFileBytes(tablePath);
    // Closes the form with the changed phone still unsaved and starts it again, so this is both
    // the close under test and the next start.
    Restart();
    EXPECT_EQ(testkit::ReadFileBytes(tablePath), before);
    const auto option = StoredBinary(registration::kValueOption);
    ASSERT_TRUE(option);
    // Byte 28 of the stored value holds edit mode, 1 for on.
    EXPECT_EQ((*option)[28], 1);
    // The next start is in edit mode with nothing under way.
    EXPECT_TRUE(form->mmEdit_edit->isVisible());
    EXPECT_TRUE(form->mmEdit_on->isChecked());
    EXPECT_TRUE(form->mmEdit_on->isEnabled());
    // The caption of a fresh start, not the "Пуск" that follows an edit, so nothing of the dropped
    // edit has come back.
    EXPECT_EQ(form->btStart->text(), QStringLiteral("Поиск"));
    EXPECT_TRUE(form->DBTel->text().isEmpty());
}

// Another program changed the record between the search and the change or
// the delete: nothing is written over its change, and the user is told.
// A change of the first entry listed, and its delete, as a person makes them.
struct EditStep {
    const char* what;
    std::function<void(ui::TForm1&)> act;
};
// Shared by the tests in which the table changes behind the form. Both actions expect edit mode on
// and an entry listed and selected; the change needs three calls, the delete takes effect at once.
const std::vector<EditStep>& ChangeAndDelete() {
    static const std::vector<EditStep> acts{
        {"change",
         [](ui::TForm1& f) {
             f.mmEdit_edit->Click();
             f.DBTel->setText(QStringLiteral("7777777"));
             f.mmEdit_save->Click();
         }},
        {"delete", [](ui::TForm1& f) { f.mmEdit_del->Click(); }},
    };
    return acts;
}

TEST_F(EditModeTest, AnEntryChangedByAnotherProgramMeanwhileIsNeitherChangedNorDeleted) {
    for (const auto& c : ChangeAndDelete()) {
        SCOPED_TRACE(c.what);
        RegisterTable(SmallPhoneBook());
        CreateForm(96);
        form->mmEdit_on->Click();
        SearchFio("Петров");
        std::ostringstream out;
        std::ostringstream err;
        // Plays the other program by running the command-line tool inside this process: it gives
        // record 2 the phone 2345999 while the form's list still has 2345111.
        ASSERT_EQ(cli::Run({"update", tablePath, "2", "2345999", "Петров П.П.", "Ленина", "12", "3"}, out, err),
                  cli::kDone)
            << err.str();
        // Read after the other program's write, so equality below means that its phone survived
        // and the form's 7777777 didn't reach the file.
        const std::string changed = testkit::ReadFileBytes(tablePath);
        c.act(*form);
        EXPECT_EQ(testkit::ReadFileBytes(tablePath), changed);
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_TRUE(dialogs.Messages[0].Text.contains(QStringLiteral("Повторите поиск")));
        EXPECT_EQ(StoredRegistration().RecCount(), 10);
        EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 10  "));
        // The refused change has also ended, and the form isn't left stuck in an edit.
        EXPECT_TRUE(form->mmEdit_on->isEnabled());
    }
}

// What another program reads from a table that edit mode changed.
std::vector<std::string> ReadWithDbfread(const std::string& path) {
    // Prints each record as its five values joined by bars, with the blanks on the right removed,
    // which is the form ReadWithAbonixCli produces as well, so one expected list serves both.
    const char* script =
        "import sys\nfrom dbfread import DBF\n"
        "for r in DBF(sys.argv[1], encoding='cp866', char_decode_errors='strict'):\n"
        "    print('|'.join(r[n].rstrip(' ') for n in ('TEL', 'FIO', 'UL', 'DOM', 'KV')))\n";
    QProcess python;
    // The arguments go to the interpreter as a list, without a shell, so the script needs no
    // quoting and the path arrives as sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(path)});
    // A start that fails, a timeout of 30 seconds, a crash or an error status all give an empty
    // list, which fails the comparison with the ten expected rows.
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return {};
    std::vector<std::string> rows;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) rows.push_back(line.toStdString());
    return rows;
}

std::vector<std::string> ReadWithAbonixCli(const std::string& path) {
    std::ostringstream out;
    std::ostringstream err;
    // With no criteria, find lists every record, one per line with tabs between the cells.
    EXPECT_EQ(cli::Run({"find", path}, out, err), cli::kDone) << err.str();
    std::vector<std::string> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // The record number, then the five fields; trailing blanks dropped.
        std::istringstream cells(line);
        std::string cell;
        // Reads the record number and drops it; the loop overwrites cell with the five fields.
        std::getline(cells, cell, '\t');
        std::string row;
        for (int i = 0; i < 5 && std::getline(cells, cell, '\t'); ++i) {
            while (!cell.empty() && cell.back() == ' ') cell.pop_back();
            // The bar goes before each field but the first, so empty ones keep their place: an
            // entry without house and flat ends in "Мира||".
            row += (i ? "|" : "") + cell;
        }
        rows.push_back(row);
    }
    return rows;
}

// Importing the module is the whole test. If the interpreter can't be started, waiting fails and
// the answer is false.
bool DbfreadInstalled() {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

TEST_F(EditModeTest, OtherProgramsReadTheChangedTable) {
    form->mmEdit_on->Click();
    SearchFio("Петров");
    form->mmEdit_edit->Click();
    form->DBTel->setText(QStringLiteral("2345112"));
    form->mmEdit_save->Click();
    form->mmEdit_ins->Click();
    // "Ё" lies apart from the rest of the alphabet in both CP866 and Windows-1251, so it checks
    // the conversion where a simple shift of the letters would go wrong.
    form->DBFIO->setText(QStringLiteral("Ёлкин Ё.Ё."));
    form->DBTel->setText(QStringLiteral("2999000"));
    form->DBUl->setEditText(QStringLiteral("Мира"));
    form->mmEdit_save->Click();
    SearchFio("Сидоров");
    form->mmEdit_del->Click();
    ASSERT_TRUE(dialogs.Messages.empty());

    // The new entry was appended as the 11th record, and deleting the 3rd then moved it there.
    // That is why "Ёлкин" stands third and ten rows remain.
    const std::vector<std::string> expected{"2345678|Иванов И.И.|Мира|1|5",       "2345112|Петров П.П.|Ленина|12|3",
                                            "2999000|Ёлкин Ё.Ё.|Мира||",          "2999999|Иванова А.Б.|Садовая|12|5",
                                            "2111111|Петренко В.В.|Ленина|1|1",   "2444444|Абрамов А.А.|Садовая|2|10",
                                            "2333333|Яковлев Я.Я.|Мира|10|2",     "2222222|Петухов Е.Е.|Ленина|7|9",
                                            "2123456|Иванченко О.О.|Садовая|5|4", "2654321|Борисов Б.Б.|Мира|1|6"};
    EXPECT_EQ(ReadWithAbonixCli(tablePath), expected);
    // Comes after the check with the program's own tool, so that one runs on a system without
    // dbfread as well.
    if (!DbfreadInstalled()) GTEST_SKIP() << "no /usr/bin/python3 with dbfread to start here";
    EXPECT_EQ(ReadWithDbfread(tablePath), expected);
}

// The table is changed already when the registration cannot follow: the
// user is told, and the window goes on.
TEST_F(EditModeTest, AnAddAfterTheKeyVanishedIsReportedAndTheKeyNotMadeAgain) {
    form->mmEdit_on->Click();
    form->mmEdit_ins->Click();
    form->DBFIO->setText(QStringLiteral("Новиков Н.Н."));
    {
        // The inner block ends this object before the save, so the deletion is complete by the
        // time the form turns to the key.
        platform::Registry other;
        other.DeleteKey(registration::kRegistrationKey);
    }
    form->btStart->click();
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_TRUE(dialogs.Messages[0].Text.contains(QStringLiteral("не сохранено")));
    EXPECT_EQ(dialogs.Messages[0].Caption, QStringLiteral("Abonix_2"));
    testkit::DbfTable expected = SmallPhoneBook();
    // The file has the new record although the registration couldn't follow: the table is written
    // first, and the failure doesn't take it back.
    expected.rows.push_back(Entry({"", "Новиков Н.Н.", "", "", ""}));
    EXPECT_EQ(testkit::ReadFileBytes(tablePath), expected.Bytes());
    // The counter stays at 10 while the file holds 11, because the new count couldn't be stored.
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 10  "));
    // Saving must not create the key again, which would leave a registration with just the values
    // this save writes.
    EXPECT_FALSE(platform::Registry().KeyExists(registration::kRegistrationKey));
    EXPECT_TRUE(form->mmEdit_on->isEnabled());
    // The entry is still listed as after any other save, and the edit is over.
    EXPECT_EQ(form->FoundCount, 1);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Another program saved the table by writing a new file over the old one,
// or wrote a table of another layout into the same file, while an entry
// was on the screen: the save or delete writes nothing into either file,
// says so, and the table under its name is opened anew.
TEST_F(EditModeTest, AChangeIntoAReplacedTableOpensTheTableAnew) {
    testkit::DbfTable otherLayout = SmallPhoneBook();
    // The phone grows from 10 to 12 and the surname from 30 to 40. With the deletion mark a record
    // then takes 94 bytes instead of 82, so an offset worked out for the old layout would hit the
    // middle of another record.
    otherLayout.fields = {{"TEL", 12}, {"FIO", 40}, {"UL", 30}, {"DOM", 6}, {"KV", 5}};
    const struct {
        const char* what;
        // Returns false where the system doesn't allow the replacement, and that combination is
        // then passed over.
        std::function<bool(const std::string&)> replace;
    } ways[] = {
        {"renamed over it",
         [](const std::string& path) {
             // Writes the new file beside the old one and renames it, so the name leads to a
             // different file from the one the form opened. Its contents equal the original, so
             // comparing records couldn't reveal the replacement.
             SmallPhoneBook().WriteTo(path + ".new");
             return RenameOver(path + ".new", path);
         }},
        {"another layout written into it",
         [&](const std::string& path) {
             // Here the file keeps its identity and its contents change, the opposite of the first
             // way.
             otherLayout.WriteTo(path);
             return true;
         }},
    };
    for (const auto& c : ChangeAndDelete()) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(c.what) + ", " + way.what);
            RegisterTable(SmallPhoneBook());
            CreateForm(96);
            form->mmEdit_on->Click();
            SearchFio("Петров");
            if (!way.replace(tablePath)) continue;  // this system cannot rename over an open file
            // Taken after the replacement, so the comparison below covers the file now found under
            // the name.
            const std::string before = testkit::ReadFileBytes(tablePath);
            // Leaves out any message from opening and searching, so that the first one below comes
            // from the action.
            dialogs.Messages.clear();
            c.act(*form);
            EXPECT_EQ(testkit::ReadFileBytes(tablePath), before);
            ASSERT_FALSE(dialogs.Messages.empty());
            EXPECT_TRUE(dialogs.Messages[0].Text.contains(QStringLiteral("открыта заново")));
            EXPECT_TRUE(TelBase->FOpen());
            EXPECT_TRUE(form->mmEdit_on->isEnabled());
            // The list belonged to the old table and its record numbers mean nothing in the new
            // one, so it is emptied and the user has to search again.
            EXPECT_EQ(form->FoundCount, 0);
            // The table opened anew takes changes again.
            form->mmEdit_ins->Click();
            form->DBTel->setText(QStringLiteral("5555555"));
            form->mmEdit_save->Click();
            // Ten entries and the one just added: the count comes from the newly opened table, and
            // the save reached it.
            EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 11  "));
        }
    }
}

}  // namespace
}  // namespace uitest

// What a screen reader is told beyond the names of the controls, checked
// in-process by listening to Qt's accessibility events: the count a search,
// a sort or an edit leaves, each refused character as an alert, the order
// and direction of the applied sort, the pop-up menus and the focus.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

#include "store/base.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/field_note.h"
#include "ui/widgets/win1251_guard.h"
#include "ui_support.h"

namespace uitest {
namespace {

struct SeenEvent {
    QAccessible::Event type;
    QObject* object;
    QAccessible::Role role;
    QString name;
};

// Every event Qt raises goes here instead of to a platform's bridge (the
// offscreen platform has none). Only the kinds the tests look at are read,
// so that nothing is asked of objects still being made.
std::vector<SeenEvent>* seenEvents = nullptr;

void RecordEvent(QAccessibleEvent* event) {
    static const QAccessible::Event kept[] = {
        QAccessible::ObjectShow,   QAccessible::Alert,     QAccessible::Focus,        QAccessible::PopupMenuStart,
        QAccessible::ValueChanged, QAccessible::Selection, QAccessible::SelectionAdd, QAccessible::SelectionRemove};
    if (!seenEvents || std::find(std::begin(kept), std::end(kept), event->type()) == std::end(kept)) return;
    QAccessibleInterface* iface = event->accessibleInterface();
    seenEvents->push_back({event->type(), event->object(), iface ? iface->role() : QAccessible::NoRole,
                           iface ? iface->text(QAccessible::Name) : QString()});
}

class ScreenReaderTest : public FormTest {
protected:
    void SetUp() override {
        QAccessible::setActive(true);
        FormTest::SetUp();
        ShowActive();
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(nullptr);
        seenEvents = nullptr;
        FormTest::TearDown();
        QAccessible::setActive(false);
    }

    // What the window's notification said since the last call, once the
    // events of the step have been handled.
    std::vector<QString> Spoken(QAccessible::Event type = QAccessible::ObjectShow) {
        QCoreApplication::processEvents();
        std::vector<QString> spoken;
        for (const auto& e : seen) {
            if (e.type != type) continue;
            if (e.role == QAccessible::Notification) spoken.push_back(e.name);
        }
        seen.clear();
        return spoken;
    }

    static void Type(QWidget* w, const QString& text) {
        for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    void Search(const char* fio) {
        form->DBFIO->setText(QString::fromUtf8(fio));
        QTest::keyClick(form->DBFIO, Qt::Key_Return);
    }

    // The events raised by a combo box, its line edit or its list.
    std::vector<SeenEvent> BoxEvents(const widgets::TComboBox* box) {
        QCoreApplication::processEvents();
        std::vector<SeenEvent> told;
        for (const auto& e : seen) {
            if (e.object == box || (box->lineEdit() && e.object == box->lineEdit()) || e.object == box->view())
                told.push_back(e);
        }
        seen.clear();
        return told;
    }
    static bool IsSelection(const SeenEvent& e) {
        return e.type == QAccessible::Selection || e.type == QAccessible::SelectionAdd ||
               e.type == QAccessible::SelectionRemove;
    }

    std::vector<SeenEvent> seen;
};

// The events themselves: Qt raises them only while a platform's bridge is
// active, on X with an AT-SPI bus (the ui_screen_reader test), never
// offscreen.
class ScreenReaderEventsTest : public ScreenReaderTest {
protected:
    void SetUp() override {
        ScreenReaderTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no accessibility bridge offscreen; ui_screen_reader runs these on X";
        for (int i = 0; i < 500 && !QAccessible::isActive(); ++i) QTest::qWait(20);
        if (!QAccessible::isActive()) GTEST_SKIP() << "no AT-SPI bus answered";
        seenEvents = &seen;
        QAccessible::installUpdateHandler(RecordEvent);
    }
};

using Strings = std::vector<QString>;

// Each step is heard once it has ended, and only its last word: a save, which
// moves the focus back to the first field afterwards, is heard after that move.
TEST_F(ScreenReaderEventsTest, SearchSortAndEditSpeakTheCount) {
    store::SortDir = -1;
    struct Case {
        const char* what;
        std::function<void()> step;
        Strings spoken;
    };
    const Case cases[] = {
        {"a search", [&] { Search("Пет"); }, {"найдено: 3"}},
        {"the same search again", [&] { Search("Пет"); }, {"найдено: 3"}},
        {"a search that finds nothing", [&] { Search("Яяя"); }, {"найдено: 0"}},
        {"a sort with nothing listed", [&] { form->mmSort_fio->Click(); }, {"по фамилии, по возрастанию"}},
        {"Enter in an empty field lists all", [&] { Search(""); }, {"найдено: 10"}},
        {"a sort by address", [&] { form->mmSort_adr->Click(); }, {"по адресу, по возрастанию, найдено: 10"}},
        {"the same sort again", [&] { form->mmSort_adr->Click(); }, {"по адресу, по убыванию, найдено: 10"}},
        {"no sort", [&] { form->mmSort_no->Click(); }, {"без сортировки"}},
        {"a change saved",
         [&] {
             form->mmEdit_on->Click();
             Search("Петров");
             Spoken();
             form->mmEdit_edit->Click();
             form->mmEdit_save->Click();
         },
         {"найдено: 1"}},
        {"a delete", [&] { form->mmEdit_del->Click(); }, {"найдено: 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.step();
        EXPECT_EQ(Spoken(), c.spoken);
    }
    EXPECT_TRUE(Spoken(QAccessible::Alert).empty()) << "a count is no alert";
}

// The announcement is a notification over the window, where a reader that
// asks finds it.
TEST_F(ScreenReaderTest, TheAnnouncementIsANotificationOfTheWindow) {
    Search("Пет");
    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(&widgets::AnnouncementOf(*form->DBFIO));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->role(), QAccessible::Notification);
    EXPECT_EQ(note->text(QAccessible::Name), QStringLiteral("найдено: 3"));
    EXPECT_EQ(note->parent(), QAccessible::queryAccessibleInterface(form.get()));
    EXPECT_FALSE(note->state().invisible);
    EXPECT_EQ(&widgets::AnnouncementOf(*form->cbSort), &widgets::AnnouncementOf(*form->DBFIO)) << "one a window";
}

// A refused character is heard as an alert each time, with the note's own
// words; an accepted one says nothing.
TEST_F(ScreenReaderEventsTest, ARefusedCharacterIsAnAlert) {
    const QString refused = widgets::UnholdableMessage(U'№');
    form->DBKv->setFocus();
    seen.clear();
    Type(form->DBKv, QStringLiteral("№"));
    EXPECT_EQ(Spoken(QAccessible::Alert), Strings{refused});
    Type(form->DBKv, QStringLiteral("№"));
    EXPECT_EQ(Spoken(), Strings{refused});
    Type(form->DBKv, QStringLiteral("15"));
    EXPECT_TRUE(Spoken().empty());
    Type(form->DBUl, QStringLiteral("€"));
    EXPECT_EQ(Spoken(QAccessible::Alert), Strings{widgets::UnholdableMessage(U'€')});
}

// A value grown too long for the table's field is said once, not at every
// key typed after.
TEST_F(ScreenReaderEventsTest, TheOverLengthNoteIsSaidOnce) {
    form->mmEdit_on->Click();
    Search("Петров");
    form->mmEdit_edit->Click();
    form->DBKv->setFocus();
    form->DBKv->setCursorPosition(0);
    Spoken();
    Type(form->DBKv, QStringLiteral("1234"));  // "12343": five, as the field holds
    EXPECT_TRUE(Spoken().empty());
    Type(form->DBKv, QStringLiteral("5"));
    EXPECT_EQ(Spoken(), Strings{widgets::OverLengthMessage(5)});
    Type(form->DBKv, QStringLiteral("67"));
    EXPECT_TRUE(Spoken().empty()) << "the note stays up and is not said again";
    form->DBKv->setCursorPosition(0);
    for (int i = 0; i < 3; ++i) QTest::keyClick(form->DBKv, Qt::Key_Delete);
    EXPECT_TRUE(Spoken().empty());
    Type(form->DBKv, QStringLiteral("8"));
    EXPECT_EQ(Spoken(), Strings{widgets::OverLengthMessage(5)}) << "too long once more";
}

// A cancelled file dialog opens the same table again: its streets, refilled
// into the street box, would move the box's item away and back, and a
// reader would speak the street box while the focus is in the first field.
TEST_F(ScreenReaderEventsTest, ACancelledFileDialogLeavesTheStreetBoxQuiet) {
    form->DBFIO->setFocus();
    dialogs.FileAnswers.push_back(std::nullopt);
    seen.clear();
    form->mmBase_fileopen->Click();
    const auto told = BoxEvents(form->DBUl);
    ASSERT_EQ(dialogs.FileRequests.size(), 1U);
    for (const auto& e : told) ADD_FAILURE() << "event " << e.type << " " << e.name.toStdString();
    EXPECT_EQ(form->DBUl->count(), 3) << "the streets are still listed";
    EXPECT_EQ(QApplication::focusWidget(), form->DBFIO);
}

// A box whose item the program sets while the focus is elsewhere tells a
// reader nothing: told that the box's list moved to the item, a reader takes
// that item for the focus and speaks the box instead of the focused field.
// The list still holds the item, for when the user comes to the box; the
// box's own change of value is told, as Qt tells it.
TEST_F(ScreenReaderEventsTest, ABoxSetByTheProgramStaysQuiet) {
    struct Case {
        const char* what;
        std::function<void()> step;
        widgets::TComboBox* box;
        const char* held;
    };
    const Case cases[] = {
        {"an entry taken for change, the street box",
         [&] {
             form->mmEdit_on->Click();
             Search("Петров П");
             form->DBTable->setFocus();
             seen.clear();
             form->mmEdit_edit->Click();
         },
         form->DBUl, "Ленина"},
        {"a sort from the menu, the sort box",
         [&] {
             form->mmEdit_undo->Click();
             seen.clear();
             form->mmSort_adr->Click();
         },
         form->cbSort, "адресу"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.step();
        for (const auto& e : BoxEvents(c.box)) {
            // The box's new value is news a reader speaks for the focused box only.
            if (e.type != QAccessible::ValueChanged || e.object != c.box)
                ADD_FAILURE() << "event " << e.type << " " << e.name.toStdString();
        }
        EXPECT_EQ(QApplication::focusWidget(), form->DBFIO);
        const QModelIndex held = c.box->view()->selectionModel()->currentIndex();
        EXPECT_EQ(held.data().toString().trimmed(), QString::fromUtf8(c.held)) << "the list still holds the item";
    }
}

// Typed into the street box itself, a listed street is selected aloud.
TEST_F(ScreenReaderEventsTest, AStreetTypedInTheBoxIsSelectedAloud) {
    form->DBUl->setFocus();
    BoxEvents(form->DBUl);
    Type(form->DBUl, form->DBUl->itemText(0));  // as listed, blanks included
    const auto typed = BoxEvents(form->DBUl);
    EXPECT_TRUE(std::any_of(typed.begin(), typed.end(), IsSelection));
}

// Opened from the keyboard, a pop-up menu puts its first item that can be
// chosen under the focus, so that a reader hears the menu, by its name, and
// that item at once; opened by the mouse it highlights nothing, as on Windows.
TEST_F(ScreenReaderEventsTest, APopupMenuOpenedFromTheKeyboardFocusesItsFirstItem) {
    form->DBFIO->setText(QStringLiteral("Пет"));  // "поиск" can be chosen
    struct Case {
        const char* what;
        QWidget* target;
        widgets::TPopupMenu* menu;
        QContextMenuEvent::Reason reason;
        const char* menuName;
        const char* focused;  // null: no item
    };
    const Case cases[] = {
        {"the window's, from the keyboard", form.get(), form->pmAll, QContextMenuEvent::Keyboard,
         "Abonix - Телефонный справочник", "поиск"},
        {"the window's, by the mouse", form.get(), form->pmAll, QContextMenuEvent::Mouse,
         "Abonix - Телефонный справочник", nullptr},
        {"the grid's, from the keyboard", form->DBTable, form->pmSort, QContextMenuEvent::Keyboard, "Найденные записи",
         "по телефону"},
        {"the grid's, by the mouse", form->DBTable->viewport(), form->pmSort, QContextMenuEvent::Mouse,
         "Найденные записи", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        QContextMenuEvent event(c.reason, QPoint(5, 5), c.target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(c.target, &event);
        QMenu* menu = c.menu->Menu();
        ASSERT_TRUE(menu->isVisible());
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(menu);
        EXPECT_EQ(shown->role(), QAccessible::PopupMenu);
        EXPECT_EQ(shown->text(QAccessible::Name), QString::fromUtf8(c.menuName));
        std::vector<QString> focused;
        for (const auto& e : seen) {
            if (e.type == QAccessible::Focus && e.object == menu) focused.push_back(e.name);
        }
        if (c.focused) {
            EXPECT_EQ(focused, Strings{QString::fromUtf8(c.focused)});
            ASSERT_NE(menu->activeAction(), nullptr);
            EXPECT_EQ(menu->activeAction()->text(), QString::fromUtf8(c.focused));
        } else {
            EXPECT_TRUE(focused.empty());
            EXPECT_EQ(menu->activeAction(), nullptr);
        }
        menu->close();
    }
}

// The applied order and its direction, on the sorted headers and on the
// sort box, as the arrows show them.
TEST_F(ScreenReaderTest, HeadersAndTheSortBoxTellTheOrderAndItsDirection) {
    store::SortDir = -1;
    Search("");
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form->DBTable);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(form->cbSort);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(box, nullptr);
    const QString up = QStringLiteral("по возрастанию"), down = QStringLiteral("по убыванию"), none;
    struct Case {
        const char* what;
        widgets::TMenuItem* chosen;
        std::vector<QString> headers;
        QString box;
    };
    const Case cases[] = {
        {"at start", nullptr, {none, none, none, none, none}, none},
        {"by address", form->mmSort_adr, {none, none, up, up, up}, up},
        {"by address again", form->mmSort_adr, {none, none, down, down, down}, down},
        {"by phone", form->mmSort_tel, {down, none, none, none, none}, down},
        {"by surname", form->mmSort_fio, {none, down, none, none, none}, down},
        {"no sort", form->mmSort_no, {none, none, none, none, none}, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.chosen) c.chosen->Click();
        std::vector<QString> headers;
        for (int col = 0; col < 5; ++col) {
            QAccessibleInterface* header = grid->child(col);
            ASSERT_NE(header, nullptr);
            ASSERT_EQ(header->role(), QAccessible::ColumnHeader);
            headers.push_back(header->text(QAccessible::Description));
        }
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(box->text(QAccessible::Description), c.box);
        EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Сортировать по")) << "the name stays";
    }
}

}  // namespace
}  // namespace uitest

// The main window as designed: its own settings, every control with its
// parent, place, size, text and state, the tab order, and every menu item
// with its caption, key and initial state.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <string_view>

#include "ui/widgets/application.h"
#include "ui_support.h"

namespace uitest {
namespace {

using widgets::TMenuItem;

// Adds nothing to FormTest but a suite name of its own. GoogleTest builds a new fixture object for
// each TEST_F, so no test here may rely on what another one did to its fixture members.
class LayoutTest : public FormTest {};

// The casts are tried in turn and the first match supplies the text. A widget of another kind
// falls through to a null QString, which Qt compares as equal to an empty one, so a table row with
// "" as its text also fits controls that carry no text.
QString TextOf(QWidget* w) {
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    // For a list that cannot be edited this is the selected entry, so the cbSort row in the table
    // below also checks which entry is selected.
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    // dynamic_cast works from C++ run-time type information, whereas qobject_cast needs the target
    // class to declare Q_OBJECT.
    if (auto* g = dynamic_cast<widgets::TGroupBox*>(w)) return g->Caption();
    return {};
}

TEST_F(LayoutTest, WindowSettings) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Abonix - Телефонный справочник"));
    EXPECT_EQ(widgets::ApplicationTitle(), QStringLiteral("Abonix_2"));
    // The size is measured on the client widget, the parent of the top-level controls, so the
    // height of the menu bar does not enter into it.
    EXPECT_EQ(form->Client()->size(), QSize(528, 360));
    EXPECT_EQ(form->pos(), QPoint(227, 119));
    // Fixed size: minimise only, no maximise, no resizing.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_EQ(form->FoundCount, 0);
    // An exact comparison of doubles works here because 1.0 has an exact binary form; a scale such
    // as 1.1 would call for EXPECT_DOUBLE_EQ.
    EXPECT_EQ(form->Scale, 1.0);
}

// One expected control. Strings are UTF-8 and are decoded with QString::fromUtf8 before
// comparison.
struct ControlCase {
    const char* name;
    const char* parent;
    // The position is relative to the direct parent: lbUl at 16,68 inside GroupBox1 at 8,184 lies
    // at 24,252 on the client area.
    QRect geometry;  // width or height -1: the label sizes itself to its text
    const char* text;
    bool enabled;
};

// Looks up each row by object name and compares the live widget with it. Start-up results are part
// of the expectation too, such as the disabled btStart and btErase and the counts in pInfo, so a
// change to the start-up code can fail this test without any control having moved.
TEST_F(LayoutTest, ControlsHaveTheirDesignedPlacesTextsAndStates) {
    const ControlCase cases[] = {
        {"Bevel1", "Form1", {384, 320, 135, 27}, "", true},
        {"pbClock", "Form1", {387, 323, 128, 21}, "", true},
        {"Bevel2", "Form1", {0, 0, 528, 9}, "", true},
        {"btStart", "Form1", {32, 320, 75, 25}, "Поиск", false},
        {"btErase", "Form1", {168, 320, 75, 25}, "Очистить", false},
        {"btExit", "Form1", {296, 320, 75, 25}, "Выход", true},
        {"GroupBox1", "Form1", {8, 184, 361, 121}, " Условия поиска ", true},
        {"lbUl", "GroupBox1", {16, 68, -1, -1}, "Улица", true},
        {"lbFIO", "GroupBox1", {16, 20, -1, -1}, "Фамилия И.О.", true},
        {"lbDom", "GroupBox1", {240, 68, -1, -1}, "Дом", true},
        {"lbKv", "GroupBox1", {296, 68, -1, -1}, "Кв.", true},
        {"lbTel", "GroupBox1", {240, 16, -1, -1}, "Телефон", true},
        {"DBFIO", "GroupBox1", {16, 36, 209, 21}, "", true},
        {"DBTel", "GroupBox1", {240, 36, 105, 21}, "", true},
        {"DBDom", "GroupBox1", {240, 84, 49, 21}, "", true},
        {"DBKv", "GroupBox1", {296, 84, 49, 21}, "", true},
        {"DBUl", "GroupBox1", {16, 84, 209, 21}, "", true},
        {"DBTable", "Form1", {8, 8, 513, 165}, "", true},
        {"gbSort", "Form1", {376, 184, 145, 49}, " Сортировать по ", true},
        {"cbSort", "gbSort", {8, 22, 129, 21}, "без сортировки", true},
        {"pInfo", "Form1", {376, 240, 145, 65}, "", true},
        {"Label1", "pInfo", {14, 8, 125, 16}, "Телефонных номеров", true},
        // As the start-up leaves it, on the ten-entry table the fixture registered.
        {"lbCZap", "pInfo", {17, 24, -1, -1}, "в базе: 10  ", true},
        {"lbFind", "pInfo", {16, 40, -1, -1}, "найдено: 0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // findChild searches the whole tree below the form, so nested controls are found as well.
        // Object names have to be unique for a row to reach the widget it means.
        auto* w = form->findChild<QWidget*>(QString::fromUtf8(c.name));
        // The fatal form is needed because w is dereferenced next. It leaves the whole test, so
        // rows after a missing control are not checked in that run.
        ASSERT_NE(w, nullptr);
        const QString parent = QString::fromUtf8(c.parent);
        // Rows name the form itself as parent, but its controls sit on the client widget called
        // Form1Client, so that one name is translated; other parent names are compared as written.
        EXPECT_EQ(w->parentWidget()->objectName(), parent == "Form1" ? QStringLiteral("Form1Client") : parent);
        // A size of -1 does not disturb the position: QRect(16, 68, -1, -1) still returns 16,68 as
        // its top left corner and -1 as its width.
        EXPECT_EQ(w->pos(), c.geometry.topLeft());
        if (c.geometry.width() >= 0) {
            EXPECT_EQ(w->size(), c.geometry.size());
        } else {
            // The hint follows from font and text, so no pixel count has to be kept in the table
            // for these labels.
            EXPECT_EQ(w->size(), w->sizeHint());
        }
        EXPECT_EQ(TextOf(w), QString::fromUtf8(c.text));
        // isEnabled gives the effective state: a control inside a disabled parent reports false
        // even if it was never disabled itself.
        EXPECT_EQ(w->isEnabled(), c.enabled);
    }
}

// children() holds direct children in the order they were added, so the contents of the group
// boxes and the panel do not appear. Calling raise() or lower() on a child changes this order too.
// Objects that are not widgets would also be listed, so a helper object parented to the client
// widget breaks the comparison.
TEST_F(LayoutTest, ControlsAreCreatedInTheDesignedOrder) {
    QStringList names;
    for (QObject* child : form->Client()->children()) names << child->objectName();
    EXPECT_EQ(names, QStringList({"Bevel1", "pbClock", "Bevel2", "btStart", "btErase", "btExit", "GroupBox1", "DBTable",
                                  "gbSort", "pInfo"}));
}

TEST_F(LayoutTest, GridAsPreparedAtStartUp) {
    auto* grid = form->DBTable;
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->RowCount(), 2);
    // The widths add up to 505, which fits in the grid's own width of 513.
    const int widths[5] = {65, 170, 155, 50, 65};
    const char* captions[5] = {"Телефон", "Фамилия", "Улица", "Дом", "Кв"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid->ColWidths(c), widths[c]);
        EXPECT_EQ(grid->Cells(c, 0), QString::fromUtf8(captions[c]));
        // Row 0 holds the captions and row 1 is the single data row, still blank although the
        // fixture has registered a table.
        EXPECT_EQ(grid->Cells(c, 1), QString());
    }
    EXPECT_EQ(grid->RowHeights(0), 17);
    EXPECT_EQ(grid->RowHeights(1), 15);
    EXPECT_EQ(grid->DefaultRowHeight(), 15);
    EXPECT_EQ(grid->Tag, 0);
    EXPECT_EQ(grid->focusPolicy(), Qt::ClickFocus);  // the Tab key passes it by
    EXPECT_EQ(grid->PopupMenu, form->pmSort);
}

TEST_F(LayoutTest, SortBoxAsSetUpAtStartUp) {
    auto* box = form->cbSort;
    // Fatal, so that the entries are not compared one by one against a list of the wrong length.
    ASSERT_EQ(box->count(), 4);
    const char* items[4] = {"телефону", "фамилии", "адресу", "без сортировки"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box->itemText(i), QString::fromUtf8(items[i]));
    EXPECT_EQ(box->Style(), widgets::TComboStyle::csOwnerDrawFixed);
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->ItemHeight(), 13);
    // The enumerator serves directly as a list index. The entry "без сортировки" stands last, at
    // index 3, and the controls table expects it as the current text, so siNone has to equal 3;
    // reordering the entries means changing the enumerators with them.
    EXPECT_EQ(box->currentIndex(), ui::TForm1::siNone);
    // The sort in effect is read separately from the selection in the box, and both must agree at
    // the start.
    EXPECT_EQ(form->AppliedSort(), ui::TForm1::siNone);
    EXPECT_EQ(form->DBUl->Style(), widgets::TComboStyle::csDropDown);
    EXPECT_TRUE(form->DBUl->isEditable());
    EXPECT_EQ(form->DBUl->count(), 3);  // the registered table's streets
}

// Qt links the widgets of a window in a ring, so walking on from DBFIO comes back to it. The loop
// tests its condition at the end because start and finish are the same widget. Disabled widgets
// are not filtered out, which is why btStart and btErase are expected although they start
// disabled.
TEST_F(LayoutTest, TabOrderRunsThroughCriteriaButtonsAndSortBox) {
    QStringList order;
    QWidget* w = form->DBFIO;
    do {
        // The bit test drops widgets that take focus by click alone, such as DBTable. Unnamed
        // helper widgets are skipped, and so are direct children of DBUl, since an editable combo
        // box has an inner line edit that is a link of its own in the ring.
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == form.get() && !w->objectName().isEmpty() &&
            w->parentWidget() != form->DBUl)
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != form->DBFIO);
    EXPECT_EQ(order,
              QStringList({"DBFIO", "DBTel", "DBUl", "DBDom", "DBKv", "btStart", "btErase", "btExit", "cbSort"}));
}

TEST_F(LayoutTest, ComponentsWithoutAPlace) {
    EXPECT_EQ(form->odBase.Filter, QStringLiteral("Телефонная база данных|*.dbf"));
    EXPECT_EQ(form->odBase.DefaultExt, QStringLiteral("*.dbf"));
    EXPECT_EQ(form->odBase.FileName, QString());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 100);
    EXPECT_EQ(form->ImageSortList.Count(), 3);
    EXPECT_EQ(form->ImageSortList.Width(), 13);
    EXPECT_EQ(form->ImageSortList.Height(), 13);
    EXPECT_EQ(form->ImageListClock.Count(), 13);
    // The clock's glyphs are fully opaque.
    for (int i = 0; i < 13; ++i) {
        const QImage& glyph = form->ImageListClock.Image(i);
        EXPECT_EQ(glyph.size(), QSize(16, 21));
        // Counting first gives one result per glyph instead of one for each of its 16 x 21 = 336
        // pixels.
        int transparent = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x) transparent += glyph.pixelColor(x, y).alpha() < 255;
        EXPECT_EQ(transparent, 0) << "glyph " << i;
    }
}

TEST_F(LayoutTest, MenuBarHoldsTheFiveMenus) {
    QStringList titles;
    for (QAction* a : form->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&База", "&Редактирование", "&Поиск", "&Сортировка", "&Инфо"}));
}

// One expected menu entry. The caption keeps the ampersand that marks the access key, and "-"
// stands for a separator.
struct ItemCase {
    const char* name;
    const char* menu;
    const char* caption;
    // An empty sequence means the entry has no shortcut.
    QKeySequence key;
    bool enabled;
    bool visible;
    bool checked;
    bool radio;
};

// The table is used twice: first its row order gives the expected order of entries in each menu,
// then each row is compared with its item. Rows of one menu must therefore stay in menu order. The
// state is read both from the item and from the QAction behind it, so the two cannot drift apart
// unnoticed.
TEST_F(LayoutTest, MenuItemsHaveTheirCaptionsKeysAndInitialStates) {
    const QKeySequence none;
    const ItemCase cases[] = {
        {"mmBase_fileopen", "mm_Base", "&Файл базы", QKeySequence(Qt::CTRL | Qt::Key_F), true, true, false, false},
        {"mmBase_opt", "mm_Base", "&Сохранять настройки", none, true, true, false, false},
        {"mmBase_1", "mm_Base", "-", none, true, true, false, false},
        {"mmBase_exit", "mm_Base", "&Выход", QKeySequence(Qt::ALT | Qt::Key_X), true, true, false, false},
        {"mmEdit_on", "mmEdit", "&вкл.", none, true, true, false, true},
        {"mmEdit_off", "mmEdit", "&откл.", none, true, true, true, true},
        {"mmEdit_1", "mmEdit", "-", none, true, false, false, false},
        {"mmEdit_edit", "mmEdit", "р&едактировать", none, true, false, false, false},
        {"mmEdit_del", "mmEdit", "уд&алить", none, true, false, false, false},
        {"mmEdit_ins", "mmEdit", "д&обавить", none, true, false, false, false},
        {"mmEdit_2", "mmEdit", "-", none, true, false, false, false},
        {"mmEdit_save", "mmEdit", "&сохранить", none, true, false, false, false},
        {"mmEdit_undo", "mmEdit", "о&тменить", none, true, false, false, false},
        {"mmFind_start", "mmFind", "&начать", QKeySequence(Qt::Key_F3), false, true, false, false},
        {"mmFind_erase", "mmFind", "&очистить", QKeySequence(Qt::SHIFT | Qt::Key_Delete), false, true, false, false},
        {"mmFind_1", "mmFind", "-", none, true, true, false, false},
        {"mmFind_startext", "mmFind", "ра&сширенный", QKeySequence(Qt::CTRL | Qt::Key_F3), false, true, false, false},
        {"mmFind_2", "mmFind", "-", none, true, true, false, false},
        {"mmFind_astyped", "mmFind", "Искать при вводе", none, true, true, false, false},
        {"mmSort_tel", "mmSort", "по &телефону", QKeySequence(Qt::CTRL | Qt::Key_1), true, true, false, true},
        {"mmSort_fio", "mmSort", "по &фамилии", QKeySequence(Qt::CTRL | Qt::Key_2), true, true, false, true},
        {"mmSort_adr", "mmSort", "по &адресу", QKeySequence(Qt::CTRL | Qt::Key_3), true, true, false, true},
        {"mmSort_no", "mmSort", "без &сортировки", QKeySequence(Qt::CTRL | Qt::Key_4), true, true, true, true},
        {"mmInfo_autor", "mmInfo", "&Автор", none, true, true, false, false},
        {"pmSort_tel", "pmSort", "по телефону", none, true, true, false, true},
        {"pmSort_fio", "pmSort", "по фамилии", none, true, true, false, true},
        {"pmSort_adr", "pmSort", "по адресу", none, true, true, false, true},
        {"pmSort_no", "pmSort", "не сортировать", none, true, true, true, true},
        {"pmSort_1", "pmSort", "-", none, true, false, false, false},
        {"pmSort_edit", "pmSort", "редактировать", none, true, false, false, false},
        {"pmSort_del", "pmSort", "удалить", none, true, false, false, false},
        {"pmSort_ins", "pmSort", "добавить", none, true, false, false, false},
        {"pmSort_2", "pmSort", "-", none, true, true, false, false},
        {"pmSort_exit", "pmSort", "выход", none, true, true, false, false},
        {"pmAll_ins", "pmAll", "добавить", none, true, false, false, false},
        {"pmAll_find", "pmAll", "поиск", none, false, true, false, false},
        {"pmAll_1", "pmAll", "-", none, true, true, false, false},
        {"pmAll_save", "pmAll", "сохранить", none, true, false, false, false},
        {"pmAll_cancel", "pmAll", "отмена", none, true, false, false, false},
        {"pmAll_2", "pmAll", "-", none, true, false, false, false},
        {"pmAll_exit", "pmAll", "выход", none, true, true, false, false},
    };
    // Each menu lists exactly these items, in this order.
    std::map<QString, QStringList> expectedOrder;
    // operator[] creates an empty list at the first row of a menu and later rows append to it;
    // mmInfo, for instance, ends up with the single name mmInfo_autor.
    for (const auto& c : cases) expectedOrder[QString::fromUtf8(c.menu)] << QString::fromUtf8(c.name);
    const std::map<QString, widgets::MenuItems*> menus{
        {"mm_Base", form->mm_Base}, {"mmEdit", form->mmEdit}, {"mmFind", form->mmFind}, {"mmSort", form->mmSort},
        {"mmInfo", form->mmInfo},   {"pmSort", form->pmSort}, {"pmAll", form->pmAll}};
    for (const auto& [name, menu] : menus) {
        QStringList order;
        for (auto* item : menu->Items()) order << item->objectName();
        EXPECT_EQ(order, expectedOrder[name]) << name.toStdString();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // at() throws if a row names a menu that is not in the map, which GoogleTest reports as a
        // failure of this test.
        auto* item = menus.at(QString::fromUtf8(c.menu))->Find(QString::fromUtf8(c.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isSeparator() ? QStringLiteral("-") : item->text(), QString::fromUtf8(c.caption));
        // The string_view makes this a comparison of characters; == between two const char
        // pointers would compare addresses.
        EXPECT_EQ(item->Action()->isSeparator(), c.caption == std::string_view("-"));
        EXPECT_EQ(item->shortcut(), c.key);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        if (c.visible) {
            // A hidden entry such as mmEdit_del keeps its own enabled flag at true while its
            // action reports false, so the two can be compared for visible entries alone.
            EXPECT_EQ(item->Action()->isEnabled(), c.enabled);  // Qt disables hidden actions
        }
        EXPECT_EQ(item->isVisible(), c.visible);
        EXPECT_EQ(item->Action()->isVisible(), c.visible);
        EXPECT_EQ(item->isChecked(), c.checked);
        EXPECT_EQ(item->Action()->isChecked(), c.checked);
        EXPECT_EQ(item->RadioItem(), c.radio);
        EXPECT_EQ(item->Tag, 0);
        // Checked for each row, so a second item claiming to be the default fails as well as
        // mmEdit_off losing that role.
        EXPECT_EQ(item->isDefault(), item == form->mmEdit_off);
    }
    // The default item is shown in bold.
    EXPECT_EQ(form->mmEdit->Menu()->defaultAction(), form->mmEdit_off->Action());
    EXPECT_TRUE(form->mmEdit_off->Action()->font().bold());
}

// These are the modes the form starts in: plain search, designed column widths and no edit in
// progress.
TEST_F(LayoutTest, StartingTagsAreZero) {
    EXPECT_EQ(form->btStart->Tag, 0);
    EXPECT_EQ(form->DBTable->Tag, 0);
    EXPECT_EQ(form->mmEdit_edit->Tag, 0);
    EXPECT_EQ(form->SearchMode(), ui::TForm1::smPlain);
    EXPECT_EQ(form->ColumnFit(), ui::TForm1::cfDesigned);
    EXPECT_EQ(form->EditAction(), ui::TForm1::eaNone);
}

}  // namespace
}  // namespace uitest

// What a screen reader is told, checked in-process through QAccessible: the
// names of the fields, the sort box and the counters, what the two combo
// boxes hold and their lists, and the results grid as a table whose cells
// read as shown, lie where they are drawn and follow the selected row.
#include <QAccessible>
#include <QTest>

#include <functional>
#include <vector>

#include "ui_support.h"

namespace uitest {
namespace {

class AccessibilityTest : public FormTest {
protected:
    void SetUp() override {
        QAccessible::setActive(true);  // as when a reader listens from the start
        FormTest::SetUp();
        ShowActive();
    }
    void TearDown() override {
        FormTest::TearDown();
        QAccessible::setActive(false);
    }
    static QString Name(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }
};

TEST_F(AccessibilityTest, ControlsHaveTheNamesTheirLabelsShow) {
    const std::pair<QObject*, const char*> cases[] = {
        {form->DBFIO, "Фамилия И.О."},  {form->DBTel, "Телефон"},     {form->DBUl, "Улица"},
        {form->DBDom, "Дом"},           {form->DBKv, "Кв."},          {form->cbSort, "Сортировать по"},
        {form->lbCZap, "в базе: 10  "}, {form->lbFind, "найдено: 0"}, {form->btStart, "Поиск"},
    };
    for (const auto& [object, name] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Name(object), QString::fromUtf8(name));
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->cbSort)->text(QAccessible::Value),
              QStringLiteral("без сортировки"));
    QTest::keyClick(form->DBFIO, Qt::Key_Return);
    EXPECT_EQ(Name(form->lbFind), QStringLiteral("найдено: 10     "));  // the counter reads as it changes
}

// What a reader says of each criterion field and the sort box: its name,
// its kind and what it holds.
TEST_F(AccessibilityTest, FieldsReadTheirLabelTheirKindAndTheirText) {
    form->DBFIO->setText(QStringLiteral("Петров"));
    form->DBTel->setText(QStringLiteral("2345"));
    form->DBUl->setEditText(QStringLiteral("Мира"));
    form->DBDom->setText(QStringLiteral("12"));
    form->DBKv->setText(QStringLiteral("5"));
    form->mmSort_adr->Click();
    struct Case {
        QObject* control;
        const char* name;
        QAccessible::Role role;
        const char* value;
    };
    const Case cases[] = {
        {form->DBFIO, "Фамилия И.О.", QAccessible::EditableText, "Петров"},
        {form->DBTel, "Телефон", QAccessible::EditableText, "2345"},
        {form->DBUl, "Улица", QAccessible::ComboBox, "Мира"},
        {form->DBDom, "Дом", QAccessible::EditableText, "12"},
        {form->DBKv, "Кв.", QAccessible::EditableText, "5"},
        {form->cbSort, "Сортировать по", QAccessible::ComboBox, "адресу"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Value), QString::fromUtf8(c.value));
    }
}

// The items of a combo box's list as a reader finds them, and which of
// them are selected.
struct ListSeen {
    std::vector<QString> items;
    std::vector<QString> selected;
};

ListSeen ListOf(QAccessibleInterface* box) {
    ListSeen seen;
    QAccessibleInterface* list = nullptr;
    for (int i = 0; i < box->childCount(); ++i) {
        if (box->child(i) && box->child(i)->role() == QAccessible::List) list = box->child(i);
    }
    if (!list) return seen;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* item = list->child(i);
        if (!item || item->role() != QAccessible::ListItem) continue;
        seen.items.push_back(item->text(QAccessible::Name).trimmed());
        if (item->state().selected) seen.selected.push_back(item->text(QAccessible::Name).trimmed());
    }
    return seen;
}

// The sort box reads as a combo box of its own name whose value and list
// tell the order chosen, as Qt's own combo box does.
TEST_F(AccessibilityTest, SortBoxTellsItsOrder) {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(form->cbSort);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    const std::vector<QString> items{"телефону", "фамилии", "адресу", "без сортировки"};
    struct Case {
        widgets::TMenuItem* chosen;
        const char* value;
    };
    const Case cases[] = {{nullptr, "без сортировки"}, {form->mmSort_adr, "адресу"}, {form->mmSort_tel, "телефону"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.chosen) c.chosen->Click();
        EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Сортировать по"));
        EXPECT_EQ(box->text(QAccessible::Value), QString::fromUtf8(c.value));
        QAccessibleTextInterface* shown = box->textInterface();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(0, shown->characterCount()), QString::fromUtf8(c.value));
        const ListSeen list = ListOf(box);
        EXPECT_EQ(list.items, items);
        EXPECT_EQ(list.selected, std::vector<QString>{QString::fromUtf8(c.value)});
    }
}

// The street field keeps its label's name whatever it holds; what it holds
// is its value, typed or picked from its list.
TEST_F(AccessibilityTest, StreetFieldKeepsItsNameAndReadsItsTextAsValue) {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(form->DBUl);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    EXPECT_TRUE(box->state().editable);
    struct Case {
        const char* what;
        std::function<void()> fill;
        const char* value;
        std::vector<QString> selected;
    };
    const Case cases[] = {
        {"empty", [] {}, "", {}},
        {"typed", [&] { form->DBUl->setEditText(QStringLiteral("Мир")); }, "Мир", {}},
        {"picked", [&] { form->DBUl->setCurrentIndex(1); }, "Мира", {QStringLiteral("Мира")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Улица"));
        EXPECT_EQ(box->text(QAccessible::Value).trimmed(), QString::fromUtf8(c.value));
        const ListSeen list = ListOf(box);
        EXPECT_EQ(list.items, (std::vector<QString>{"Ленина", "Мира", "Садовая"}));
        EXPECT_EQ(list.selected, c.selected);
    }
    // Its line edit is the text a reader follows the caret in.
    bool hasText = false;
    for (int i = 0; i < box->childCount(); ++i) {
        if (box->child(i) && box->child(i)->role() == QAccessible::EditableText) {
            hasText = true;
            EXPECT_EQ(box->child(i)->text(QAccessible::Value).trimmed(), QStringLiteral("Мира"));
        }
    }
    EXPECT_TRUE(hasText);
}

TEST_F(AccessibilityTest, GridReadsAsATableOfTheFoundEntries) {
    form->DBFIO->setText(QStringLiteral("Пет"));
    QTest::keyClick(form->DBFIO, Qt::Key_Return);
    ASSERT_EQ(form->FoundCount, 3);

    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form->DBTable);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 5);
    const char* headers[] = {"Телефон", "Фамилия", "Улица", "Дом", "Кв"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(table->columnDescription(c), QString::fromUtf8(headers[c]));

    QAccessibleInterface* cell = table->cellAt(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name).trimmed(), QStringLiteral("Петренко В.В."));
    EXPECT_EQ(cell->parent(), grid);
    EXPECT_EQ(grid->indexOfChild(cell), 5 + 1 * 5 + 1);
    EXPECT_EQ(grid->child(grid->indexOfChild(cell)), cell);
    QAccessibleTableCellInterface* cellInfo = cell->tableCellInterface();
    ASSERT_NE(cellInfo, nullptr);
    EXPECT_EQ(cellInfo->rowIndex(), 1);
    EXPECT_EQ(cellInfo->columnIndex(), 1);
    ASSERT_EQ(cellInfo->columnHeaderCells().size(), 1);
    EXPECT_EQ(cellInfo->columnHeaderCells()[0]->text(QAccessible::Name), QStringLiteral("Фамилия"));
    EXPECT_EQ(cellInfo->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);

    // Its place on the screen is where the grid draws it, and a reader
    // pointing there finds it.
    const widgets::TRect r = form->DBTable->CellRect(1, 2);
    const QPoint drawnAt = form->DBTable->viewport()->mapToGlobal(QPoint(r.Left, r.Top));
    EXPECT_EQ(cell->rect(), QRect(drawnAt, QSize(r.Right - r.Left, r.Bottom - r.Top)));
    EXPECT_EQ(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);

    // The selection: the grid's row, and the reader can move it.
    EXPECT_EQ(table->selectedRows(), QList<int>{0});
    EXPECT_FALSE(cellInfo->isSelected());
    EXPECT_TRUE(table->selectRow(1));
    EXPECT_EQ(form->DBTable->Row(), 2);
    EXPECT_TRUE(cellInfo->isSelected());
    EXPECT_TRUE(cell->state().selected);

    // A new search gives new cells; the old ones are let go.
    form->DBFIO->setText(QStringLiteral("Иван"));
    QTest::keyClick(form->DBFIO, Qt::Key_Return);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->cellAt(0, 1)->text(QAccessible::Name).trimmed(), QStringLiteral("Иванов И.И."));
}

}  // namespace
}  // namespace uitest

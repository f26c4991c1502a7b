// What a screen reader is told, checked in-process through QAccessible: the
// names of the fields, the sort box and the counters, and the results grid
// as a table whose cells read as shown, lie where they are drawn and follow
// the selected row.
#include <QAccessible>
#include <QTest>

#include "ui_support.h"

namespace uitest {
namespace {

class AccessibilityTest : public TFormTest {
protected:
    void SetUp() override {
        QAccessible::setActive(true);  // as when a reader listens from the start
        TFormTest::SetUp();
        ShowActive();
    }
    void TearDown() override {
        TFormTest::TearDown();
        QAccessible::setActive(false);
    }
    static QString Name(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }
};

TEST_F(AccessibilityTest, ControlsHaveTheNamesTheirLabelsShow) {
    const std::pair<QObject*, const char*> cases[] = {
        {form->DBFIO, "Фамилия И.О."},  {form->DBTel, "Телефон"},
        {form->DBUl, "Улица"},          {form->DBDom, "Дом"},
        {form->DBKv, "Кв."},            {form->cbSort, "Сортировать по"},
        {form->lbCZap, "в базе: 10  "}, {form->lbFind, "найдено: 0"},
        {form->btStart, "Поиск"},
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

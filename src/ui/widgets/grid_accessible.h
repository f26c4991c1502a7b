// What a screen reader sees of the string grid: a table whose rows are the
// grid's data rows and whose column headers are its header row, each cell
// with its text as shown, its place on the screen and whether its row is
// the selected one. Its children are the header cells and the cells of the
// rows in view; any other row is reached through the table. Cells are made
// when a reader asks for them and forgotten when the grid's contents change.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace widgets {

class TStringGrid;

// Installs the factory that gives every TStringGrid this interface; called
// once, when the first grid is made.
void InstallGridAccessibility();

// Drops the interface made for an object so far: one made while the object
// was still being constructed does not know what the object is.
void ForgetAccessibleInterface(QObject& object);

// The grid's rows or cells changed: cells made before are dropped.
void NotifyGridContentsChanged(TStringGrid& grid);
// The selected row changed.
void NotifyGridRowChanged(TStringGrid& grid);

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(TStringGrid* grid);
    ~GridAccessible() override;

    // QAccessibleInterface
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableInterface; rows count from 0 at the first data row.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 1; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The header cell of a column (row -1) or a data cell.
    QAccessibleInterface* Cell(int row, int column) const;
    TStringGrid* Grid() const;
    void ForgetCells();

private:
    // The data rows that are children: those in view.
    int FirstChildRow() const;
    int ChildRows() const;

    QPointer<TStringGrid> grid_;
    mutable QHash<qint64, QAccessible::Id> cells_;
};

}  // namespace widgets

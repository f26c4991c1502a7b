/*
 * Presents the string grid to screen readers as a table whose cells are made when asked for. The
 * interface makes itself known to its grid, so that the notifications can tell whether one exists
 * and do nothing otherwise. Cells are registered with Qt, and their ids kept by position until the
 * contents change or the interface goes. Table rows count from 0 at the first data row, one less
 * than the grid's own, with -1 for the header.
 */
#include "ui/widgets/grid_accessible.h"

#include <QPointer>

#include <algorithm>

#include "ui/widgets/string_grid.h"

namespace widgets {

namespace {

// One cell, holding only its grid and position, so its text, place and state are read from the
// grid at each call. The grid pointer clears itself when the grid is destroyed, and a cell that
// outlives its grid or its row reports itself invalid.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // row -1 is the header row; 0 the grid's first data row.
    GridCellAccessible(TStringGrid* grid, int row, int column) : grid_(grid), row_(row), column_(column) {}

    bool isValid() const override {
        // RowCount() includes the header: with 11 grid rows the valid rows here are -1 to 9.
        return grid_ && row_ >= -1 && row_ < grid_->RowCount() - 1 && column_ >= 0 && column_ < grid_->ColCount();
    }
    // A cell has no QObject behind it, so Qt can't find it by object and GridAccessible registers
    // it by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Description) return row_ < 0 ? SortOrderText(ColumnOrder()) : QString();
        if (t != QAccessible::Name && t != QAccessible::Value) return {};
        return grid_->Cells(column_, row_ + 1);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const TRect r = grid_->CellRect(column_, row_ + 1);
        // An empty rectangle is taken as a cell out of view; state() reports the same cell as
        // invisible and offscreen but still valid.
        if (r.Right <= r.Left) return {};
        const QPoint topLeft = grid_->viewport()->mapToGlobal(QPoint(r.Left, r.Top));
        return QRect(topLeft, QSize(r.Right - r.Left, r.Bottom - r.Top));
    }
    QAccessible::Role role() const override { return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (row_ >= 0) {
            s.selectable = true;
            s.selected = isSelected();
        }
        const TRect r = grid_->CellRect(column_, row_ + 1);
        if (r.Right <= r.Left) s.invisible = s.offscreen = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return grid_ && row_ >= 0 && grid_->Row() == row_ + 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        if (row_ < 0 || !Table()) return {};
        return {Table()->Cell(-1, column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    // The header's -1 goes out as it is; indexOfChild relies on it to tell header cells apart.
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    SortDirection ColumnOrder() const {
        return grid_->OnColumnOrder ? grid_->OnColumnOrder(column_) : SortDirection::None;
    }
    GridAccessible* Table() const { return static_cast<GridAccessible*>(parent()); }

    QPointer<TStringGrid> grid_;
    int row_;
    int column_;
};

QAccessibleInterface* GridFactory(const QString&, QObject* object) {
    if (auto* grid = dynamic_cast<TStringGrid*>(object)) return new GridAccessible(grid);
    return nullptr;
}

// The grid's interface, when a reader has asked for it; none is made here.
GridAccessible* ExistingInterface(TStringGrid& grid) { return grid.Accessible(); }

}  // namespace

void ForgetAccessibleInterface(QObject& object) {
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void InstallGridAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(GridFactory);
        return true;
    }();
    (void)installed;
}

void NotifyGridContentsChanged(TStringGrid& grid) {
    if (GridAccessible* iface = ExistingInterface(grid)) {
        iface->ForgetCells();
        QAccessibleTableModelChangeEvent event(&grid, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void NotifyGridRowChanged(TStringGrid& grid) {
    GridAccessible* iface = ExistingInterface(grid);
    if (!iface || grid.Row() < 1) return;
    const int child = iface->indexOfChild(iface->Cell(grid.Row() - 1, 0));
    if (child < 0) return;  // a grid too low to show a row
    QAccessibleEvent selection(&grid, QAccessible::SelectionAdd);
    selection.setChild(child);
    QAccessible::updateAccessibility(&selection);
    // Without focus on the grid, a focus event would pull the reader away from the control the
    // user is in.
    if (grid.hasFocus()) {
        QAccessibleEvent focus(&grid, QAccessible::Focus);
        focus.setChild(selection.child());
        QAccessible::updateAccessibility(&focus);
    }
}

GridAccessible::GridAccessible(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table), grid_(grid) {
    grid->SetAccessible(this);
}

GridAccessible::~GridAccessible() {
    ForgetCells();
    // Another interface may have taken this one's place in the grid, and its entry must stay.
    if (grid_ && grid_->Accessible() == this) grid_->SetAccessible(nullptr);
}

TStringGrid* GridAccessible::Grid() const { return static_cast<TStringGrid*>(widget()); }

void GridAccessible::ForgetCells() {
    // Deletes the cells themselves, so pointers handed out earlier are dead after this.
    for (const QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
}

int GridAccessible::columnCount() const { return Grid()->ColCount(); }
int GridAccessible::rowCount() const { return Grid()->RowCount() - 1; }

QAccessibleInterface* GridAccessible::Cell(int row, int column) const {
    if (column < 0 || column >= columnCount() || row < -1 || row >= rowCount()) return nullptr;
    // The header takes the first keys: with five columns, header column 3 is 3, and row 2, column
    // 3 is 3 * 5 + 3 = 18. The key depends on the column count, so cells kept across a change of
    // it would answer for the wrong place.
    const qint64 key = (static_cast<qint64>(row) + 1) * columnCount() + column;
    const auto found = cells_.constFind(key);
    if (found != cells_.constEnd()) return QAccessible::accessibleInterface(*found);
    auto* cell = new GridCellAccessible(Grid(), row, column);
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

// The header is no table row here; its cells are reached through child() or a cell's
// columnHeaderCells().
QAccessibleInterface* GridAccessible::cellAt(int row, int column) const {
    return row < 0 ? nullptr : Cell(row, column);
}

// Children: the header cells first, then the cells of the rows in view, row
// by row, as a list view offers its visible items. Every row stays within
// reach through the table (cellAt, rowCount), but a reader or a bridge that
// walks the children (the AT-SPI bridge's GetChildren makes an interface and
// a path for each) meets a few dozen cells, not five for each of millions of
// found entries.
int GridAccessible::FirstChildRow() const { return Grid()->TopRow() - TStringGrid::FixedRows; }

// Near the end of the list fewer rows may be left than fit: 100 rows with row 95 first in view
// leave 5, even if VisibleDataRows() gives 20.
int GridAccessible::ChildRows() const { return std::clamp(Grid()->VisibleDataRows(), 0, rowCount() - FirstChildRow()); }

int GridAccessible::childCount() const { return (ChildRows() + 1) * columnCount(); }

QAccessibleInterface* GridAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    // With five columns and row 40 first in view, child 12 is 12 / 5 - 1 = 1, so Cell(41, 2);
    // child 3 gives -1, the header. A grid without columns has no children and returned above,
    // before the division.
    const int row = index / columnCount() - 1;
    return Cell(row < 0 ? row : FirstChildRow() + row, index % columnCount());
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (!cell || cell->table() != this) return -1;
    if (cell->rowIndex() < 0) return cell->columnIndex();
    const int row = cell->rowIndex() - FirstChildRow();
    if (row < 0 || row >= ChildRows()) return -1;  // scrolled out of view
    // The inverse of child(): Cell(41, 2) with row 40 first in view gives (1 + 1) * 5 + 2 = 12.
    return (row + 1) * columnCount() + cell->columnIndex();
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const {
    const QPoint local = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
    int col = -1;
    int row = -1;
    Grid()->MouseToCell(local.x(), local.y(), col, row);
    // The grid's row 0 is its header, which becomes Cell(-1, col).
    return col < 0 || row < 0 ? nullptr : Cell(row - 1, col);
}

void* GridAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast picks the address of the table base, which a plain this would not give through
    // void*.
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The selection is a whole row, the grid's current one, hence one cell per column.
int GridAccessible::selectedCellCount() const { return columnCount(); }

QList<QAccessibleInterface*> GridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (int c = 0; c < columnCount(); ++c) cells << Cell(Grid()->Row() - 1, c);
    return cells;
}

QString GridAccessible::columnDescription(int column) const { return Grid()->Cells(column, 0); }

QList<int> GridAccessible::selectedRows() const { return {Grid()->Row() - 1}; }

bool GridAccessible::isRowSelected(int row) const { return Grid()->Row() == row + 1; }

bool GridAccessible::selectRow(int row) {
    if (row < 0 || row >= rowCount()) return false;
    Grid()->SetRow(row + 1);
    return true;
}

// Qt calls this when a table change event is sent, so the cells go on that path too.
void GridAccessible::modelChange(QAccessibleTableModelChangeEvent*) { ForgetCells(); }

}  // namespace widgets

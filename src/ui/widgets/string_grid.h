// A grid of text cells with one fixed header row (row 0) above the scrolling
// rows: column widths, row heights and a default row height whose setting
// resets them, whole-row selection, the cell under a point, a draw-cell
// handler raised after the grid's own drawing of each cell, and a mouse-down
// handler. The user can neither edit cells nor resize columns. Cell texts
// are code page 1251 bytes, kept by the grid (see GridCells) or, for the
// data rows, read through a reader as they are drawn or asked for.
//
// Not a QTableView: its vertical header keeps an entry for every row, even
// hidden and of fixed height, so that giving it a list of ten million rows
// takes a tenth of a second or more and 70 MiB each time, where this grid
// asks only for the rows in view; and its header, scrolling and
// accessible table differ from this grid's pixel for pixel.
#pragma once

#include <QAbstractScrollArea>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "ui/widgets/canvas.h"
#include "ui/widgets/grid_cells.h"
#include "ui/widgets/sort_order.h"

namespace widgets {

class TPopupMenu;
class GridAccessible;

enum TGridDrawState : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using GridDrawStates = unsigned;

enum class TScrollStyle { ssNone, ssBoth };

class TStringGrid : public QAbstractScrollArea {
public:
    TStringGrid(QWidget* parent, const QString& name, int colCount, int rowCount);

    int ColCount() const { return cells_.ColCount(); }
    void SetColCount(int count);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);
    static constexpr int FixedRows = 1;

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    // Every row takes the new height; heights set row by row are forgotten.
    void SetDefaultRowHeight(int height);

    QString Cells(int col, int row) const;
    std::string CellBytes(int col, int row) const;
    void SetCell1251(int col, int row, std::string_view win1251);
    void SetCellText(int col, int row, const QString& text);

    // Gives the 1251 text of a data row's cell, asked for only while it is
    // drawn or read: a list of ten million rows costs nothing to show.
    using CellReader = std::function<void(int col, int row, std::string& win1251)>;
    // From now on the data rows are read through `reader` and the texts the
    // grid held for them are dropped; an empty reader gives the grid back
    // its own (empty) data rows. Setting a reader again tells screen readers
    // that every data row has changed.
    void ReadDataRowsThrough(CellReader reader);

    // The selected row: the whole row is selected.
    int Row() const { return row_; }
    void SetRow(int row);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    // The data rows wholly in view from the top row down.
    int VisibleDataRows() const;
    int LeftCol() const { return leftCol_; }

    void SetScrollBars(TScrollStyle style);

    // The rectangle of a cell in the grid's client coordinates; empty when
    // the cell is not in view.
    TRect CellRect(int col, int row) const;
    // The cell under a point of the client area; -1 and -1 outside the cells.
    void MouseToCell(int x, int y, int& col, int& row) const;

    // The canvas being drawn on; outside painting, one that measures.
    TCanvas& Canvas();
    // Draws the cells in view on a canvas, as painting does.
    void PaintCells(TCanvas& canvas);
    // Paints the grid now.
    void Repaint();

    // Makes Canvas() the given one for a while: painting, and tests that
    // call a draw handler themselves.
    class DrawingOn {
    public:
        DrawingOn(TStringGrid& grid, TCanvas& canvas) : grid_(grid), outer_(grid.drawing_) { grid.drawing_ = &canvas; }
        ~DrawingOn() { grid_.drawing_ = outer_; }
        DrawingOn(const DrawingOn&) = delete;
        DrawingOn& operator=(const DrawingOn&) = delete;

    private:
        TStringGrid& grid_;
        TCanvas* outer_;
    };

    // The interface a screen reader has of the grid, once one asked for it.
    GridAccessible* Accessible() const { return accessible_; }
    void SetAccessible(GridAccessible* iface) { accessible_ = iface; }

    int Tag = 0;
    TPopupMenu* PopupMenu = nullptr;
    std::function<void(QObject* Sender, int ACol, int ARow, TRect Rect, GridDrawStates State)> OnDrawCell;
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
    // The order of a column's rows, which its header tells a screen reader
    // as the drawn arrow tells the eye; asked each time a reader reads it.
    std::function<SortDirection(int col)> OnColumnOrder;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int FixedHeight() const;  // the header row and its line
    int MaxTopRow() const;
    int TopRowEndingAt(int row) const;
    int MaxLeftCol() const;
    void UpdateScrollBars();
    void PaintCell(TCanvas& canvas, int col, int row, const TRect& rect);
    void Changed();
    void TellReadersOfNewCells();

    GridCells cells_;  // the header row, and the data rows while no reader gives them
    CellReader reader_;
    int rowCount_ = 0;
    std::vector<int> colWidths_;
    std::map<int, int> rowHeights_;  // only the rows whose height differs from the default
    int defaultRowHeight_ = 24;
    int row_ = 1;
    int topRow_ = 1;
    int leftCol_ = 0;
    bool updatingBars_ = false;
    bool cellsChanged_ = false;
    GridAccessible* accessible_ = nullptr;
    TCanvas* drawing_ = nullptr;
    MeasuringCanvas measuring_;
};

}  // namespace widgets

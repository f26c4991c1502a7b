/*
 * Lays out, paints and scrolls cells from a top row and a left column kept as indices, so the work
 * follows the rows in view, not the length of the list. Changed counts and sizes end in
 * UpdateScrollBars, which clamps both indices and sets the bars; a bar the user moves comes back
 * through scrollContentsBy. Painting, CellRect and MouseToCell add up the same cell sizes plus
 * lines and must stay in step. Data rows take their text from the reader when one is set,
 * otherwise from the stored cells, and a flag remembers that screen readers are still to be told
 * of new texts.
 */
#include "ui/widgets/string_grid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

#include "ui/widgets/application.h"
#include "ui/widgets/grid_accessible.h"
#include "ui/widgets/menus.h"
#include "ui/widgets/text_1251.h"

namespace widgets {

namespace {
constexpr int kLine = 1;  // the width of the lines between cells
constexpr int kDefaultColWidth = 64;
}  // namespace

TStringGrid::TStringGrid(QWidget* parent, const QString& name, int colCount, int rowCount)
    : QAbstractScrollArea(parent),
      cells_(colCount, rowCount),
      rowCount_(std::max(rowCount, 0)),
      colWidths_(static_cast<std::size_t>(std::max(colCount, 0)), kDefaultColWidth),
      measuring_(font()) {
    setObjectName(name);
    viewport()->setObjectName(name + QStringLiteral("Cells"));
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setLineWidth(2);
    // Clicks focus the grid; the Tab key passes it by.
    setFocusPolicy(Qt::ClickFocus);
    SetScrollBars(TScrollStyle::ssBoth);
    UpdateScrollBars();
    InstallGridAccessibility();
    ForgetAccessibleInterface(*this);
}

void TStringGrid::SetColCount(int count) {
    cells_.SetColCount(count);
    // Sized by the count cells_ now reports, since ColWidths and SetColWidths check a column
    // against ColCount() before indexing here.
    colWidths_.resize(static_cast<std::size_t>(cells_.ColCount()), kDefaultColWidth);
    leftCol_ = std::clamp(leftCol_, 0, std::max(ColCount() - 1, 0));
    Changed();
}

void TStringGrid::SetRowCount(int count) {
    // At least one data row stays, so that the clamp of row_ below has a valid range: a count of 0
    // becomes 2, and the selection can only be row 1.
    count = std::max(count, FixedRows + 1);
    // Rows beyond those holding texts are empty and cost nothing: a list of
    // any length is given its rows at once.
    rowCount_ = count;
    // Storage is only cut here; SetCell1251 adds it when a text arrives for a row further down.
    if (cells_.RowCount() > count) cells_.SetRowCount(count);
    // Without this a list that shrinks and grows again would show the old heights on its new rows.
    rowHeights_.erase(rowHeights_.lower_bound(count), rowHeights_.end());
    row_ = std::clamp(row_, FixedRows, count - 1);
    cellsChanged_ = true;
    Changed();
}

int TStringGrid::ColWidths(int col) const {
    if (col < 0 || col >= ColCount()) return 0;
    return colWidths_[static_cast<std::size_t>(col)];
}

void TStringGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    colWidths_[static_cast<std::size_t>(col)] = std::max(width, 0);
    Changed();
}

int TStringGrid::RowHeights(int row) const {
    const auto it = rowHeights_.find(row);
    return it == rowHeights_.end() ? defaultRowHeight_ : it->second;
}

void TStringGrid::SetRowHeights(int row, int height) {
    if (row < 0 || row >= RowCount()) return;
    if (height == defaultRowHeight_) {
        rowHeights_.erase(row);
    } else {
        rowHeights_[row] = std::max(height, 0);
    }
    Changed();
}

void TStringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = std::max(height, 0);
    rowHeights_.clear();
    Changed();
}

QString TStringGrid::Cells(int col, int row) const { return FromWin(CellBytes(col, row)); }

// The reader is asked only for data cells within the current counts, so it need not check them
// itself. The header row comes from cells_ even while a reader is set. A reader that leaves the
// text alone gives an empty cell.
std::string TStringGrid::CellBytes(int col, int row) const {
    std::string text;
    if (reader_ && row >= FixedRows && row < RowCount() && col >= 0 && col < ColCount()) {
        reader_(col, row, text);
        return text;
    }
    return cells_.Get(col, row);
}

// Storage grows just to the row written: in a list of a million rows, a first text in row 5 makes
// cells_ hold 6 rows. While a reader is set, a text stored for a data row is not shown, as
// CellBytes asks the reader first.
void TStringGrid::SetCell1251(int col, int row, std::string_view win1251) {
    if (row >= cells_.RowCount() && row < RowCount()) cells_.SetRowCount(row + 1);
    cells_.Set(col, row, win1251);
    cellsChanged_ = true;
    viewport()->update();
}

void TStringGrid::ReadDataRowsThrough(CellReader reader) {
    reader_ = std::move(reader);
    // The smaller of the two counts keeps a stored header row but does not add one where cells_
    // has none.
    cells_.SetRowCount(std::min(cells_.RowCount(), FixedRows));
    cellsChanged_ = true;
    viewport()->update();
}

void TStringGrid::SetCellText(int col, int row, const QString& text) { SetCell1251(col, row, ToWin(text)); }

// Scrolls no further than needed: a row above the view becomes the top one, a row below it the
// last one wholly in view, and a row in view moves nothing. Rows out of range go to the nearest
// data row, which the arrow and page keys rely on.
void TStringGrid::SetRow(int row) {
    const int before = row_;
    row_ = std::clamp(row, FixedRows, RowCount() - 1);
    if (row_ < topRow_) {
        SetTopRow(row_);
    } else if (row_ >= topRow_ + std::max(VisibleDataRows(), 1)) {
        // Scrolled at once, not row by row: End in a list of millions.
        SetTopRow(std::min(TopRowEndingAt(row_), MaxTopRow()));
    }
    // Once scrolled: a screen reader is told of the row's cells as they are in view.
    if (row_ != before) NotifyGridRowChanged(*this);
    viewport()->update();
}

void TStringGrid::SetTopRow(int row) {
    topRow_ = std::clamp(row, FixedRows, MaxTopRow());
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetScrollBars(TScrollStyle style) {
    const auto policy = style == TScrollStyle::ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

int TStringGrid::FixedHeight() const {
    int h = 0;
    for (int r = 0; r < FixedRows; ++r) h += RowHeights(r) + kLine;
    return h;
}

// The last top row that still fills the client area: the rows below it fit
// in, the line after the very last row not counted.
int TStringGrid::MaxTopRow() const {
    const int room = viewport()->height() - FixedHeight();
    // Starts one line below zero because the last row's line does not count. With rows 24 high and
    // 100 pixels of room, four rows take 4 * 25 - 1 = 99 and a fifth would make 124, so of 10 rows
    // the result is 6. Each row adds at least its line, so the loop is bounded by the room even if
    // heights are 0.
    int used = -kLine;
    int top = RowCount() - 1;
    for (int r = RowCount() - 1; r >= FixedRows; --r) {
        used += RowHeights(r) + kLine;
        if (used > room) break;
        top = r;
    }
    return std::max(top, FixedRows);
}

// The first top row from which `row` is still wholly in view (`row` itself
// when not even it fits).
int TStringGrid::TopRowEndingAt(int row) const {
    // Walks up from the row with the same sum as MaxTopRow: where four rows fit, row 20 gives 17.
    const int room = viewport()->height() - FixedHeight();
    int used = -kLine;
    int top = row;
    for (int r = row; r >= FixedRows; --r) {
        used += RowHeights(r) + kLine;
        if (used > room) break;
        top = r;
    }
    return top;
}

// The same sum taken over the columns, without a fixed part to subtract: the first left column
// from which the last one is still wholly in view, or the last one itself when it is too wide.
int TStringGrid::MaxLeftCol() const {
    const int room = viewport()->width();
    int used = -kLine;
    int left = ColCount() - 1;
    for (int c = ColCount() - 1; c >= 0; --c) {
        used += ColWidths(c) + kLine;
        if (used > room) break;
        left = c;
    }
    return std::max(left, 0);
}

int TStringGrid::VisibleDataRows() const {
    const int room = viewport()->height() - FixedHeight();
    int used = -kLine;
    int n = 0;
    for (int r = topRow_; r < RowCount(); ++r) {
        used += RowHeights(r) + kLine;
        // A row cut off at the bottom is not counted, so the result may be 0; callers that page by
        // it raise it to 1.
        if (used > room) break;
        ++n;
    }
    return n;
}

void TStringGrid::UpdateScrollBars() {
    // Setting a bar can call scrollContentsBy, and a bar that appears or goes resizes the viewport
    // and so calls resizeEvent. The flag keeps both from changing the indices halfway through.
    if (updatingBars_) return;
    updatingBars_ = true;
    // Showing one bar narrows the room for the other; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        const int maxTop = MaxTopRow();
        const int maxLeft = MaxLeftCol();
        topRow_ = std::clamp(topRow_, FixedRows, maxTop);
        leftCol_ = std::clamp(leftCol_, 0, maxLeft);
        // The bar counts data rows from 0 while topRow_ counts the header too: top row 1 is value
        // 0. scrollContentsBy adds FixedRows back.
        verticalScrollBar()->setRange(0, maxTop - FixedRows);
        verticalScrollBar()->setPageStep(std::max(VisibleDataRows(), 1));
        verticalScrollBar()->setValue(topRow_ - FixedRows);
        horizontalScrollBar()->setRange(0, maxLeft);
        horizontalScrollBar()->setPageStep(1);
        horizontalScrollBar()->setValue(leftCol_);
    }
    updatingBars_ = false;
}

void TStringGrid::Changed() {
    UpdateScrollBars();
    viewport()->update();
}

// The rectangle leaves out the lines. With default sizes and nothing scrolled, column 1 of row 1
// starts at 64 + 1 = 65 and 24 + 1 = 25 and gives {65, 25, 129, 49}.
TRect TStringGrid::CellRect(int col, int row) const {
    if (col < leftCol_ || col >= ColCount() || row < 0 || row >= RowCount()) return {};
    if (row >= FixedRows && row < topRow_) return {};
    int x = 0;
    for (int c = leftCol_; c < col; ++c) x += ColWidths(c) + kLine;
    int y = 0;
    if (row < FixedRows) {
        for (int r = 0; r < row; ++r) y += RowHeights(r) + kLine;
    } else {
        y = FixedHeight();
        for (int r = topRow_; r < row; ++r) {
            y += RowHeights(r) + kLine;
            // Stops once below the view, so that asking for a row millions further down costs no
            // more than a screenful.
            if (y > viewport()->height()) return {};
        }
    }
    if (x > viewport()->width() || y > viewport()->height()) return {};
    return {x, y, x + ColWidths(col), y + RowHeights(row)};
}

// The line after a cell belongs to that cell: with a first column 64 wide, x = 64 still hits it
// and x = 65 hits the next.
void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = -1;
    row = -1;
    if (x < 0 || y < 0) return;
    int left = 0;
    for (int c = leftCol_; c < ColCount(); ++c) {
        const int right = left + ColWidths(c) + kLine;
        if (x < right) {
            col = c;
            break;
        }
        left = right;
    }
    int top = 0;
    for (int r = 0; r < FixedRows; ++r) {
        const int bottom = top + RowHeights(r) + kLine;
        if (y < bottom) {
            row = r;
            break;
        }
        top = bottom;
    }
    if (row < 0) {
        for (int r = topRow_; r < RowCount() && top <= viewport()->height(); ++r) {
            const int bottom = top + RowHeights(r) + kLine;
            if (y < bottom) {
                row = r;
                break;
            }
            top = bottom;
        }
    }
    // Both or neither: a point right of the last column gives no row either, so a click there
    // selects nothing.
    if (col < 0 || row < 0) {
        col = -1;
        row = -1;
    }
}

TCanvas& TStringGrid::Canvas() {
    if (drawing_) return *drawing_;
    // Set on each call, as the widget's font may have changed since the last measuring.
    measuring_.SetFont(font());
    return measuring_;
}

void TStringGrid::Repaint() {
    // Told here as well as in paintEvent, because Qt does not paint a hidden widget.
    TellReadersOfNewCells();
    viewport()->repaint();
}

// One notice per refill, not one per cell.
void TStringGrid::TellReadersOfNewCells() {
    if (!cellsChanged_) return;
    // Cleared before the notice, so that a notice leading back here does not send another.
    cellsChanged_ = false;
    NotifyGridContentsChanged(*this);
}

void TStringGrid::PaintCells(TCanvas& canvas) {
    // Lets a draw handler reach this canvas through Canvas(), and puts the outer one back on
    // leaving.
    DrawingOn drawing(*this, canvas);
    const int w = viewport()->width();
    const int h = viewport()->height();
    const QPalette& pal = palette();
    canvas.Brush.Color = pal.color(QPalette::Base);
    canvas.FillRect({0, 0, w, h});

    auto paintRow = [&](int row, int y) {
        const int rh = RowHeights(row);
        int x = 0;
        for (int col = leftCol_; col < ColCount() && x < w; ++col) {
            const int cw = ColWidths(col);
            PaintCell(canvas, col, row, {x, y, x + cw, y + rh});
            // Set anew for each cell, since PaintCell and the draw handler leave their own brush
            // colour behind.
            canvas.Brush.Color = pal.color(row < FixedRows ? QPalette::Dark : QPalette::Button);
            canvas.FillRect({x + cw, y, x + cw + kLine, y + rh + kLine});
            canvas.FillRect({x, y + rh, x + cw + kLine, y + rh + kLine});
            x += cw + kLine;
        }
        return y + rh + kLine;
    };
    int y = 0;
    for (int row = 0; row < FixedRows && row < RowCount(); ++row) y = paintRow(row, y);
    for (int row = topRow_; row < RowCount() && y < h; ++row) y = paintRow(row, y);
}

// The order matters: background and text first, then the handler, which may paint over them, and a
// header's edge last.
void TStringGrid::PaintCell(TCanvas& canvas, int col, int row, const TRect& rect) {
    const QPalette& pal = palette();
    GridDrawStates state = 0;
    if (row < FixedRows) {
        state = gdFixed;
        canvas.Brush.Color = pal.color(QPalette::Button);
        canvas.Font.Color = pal.color(QPalette::ButtonText);
    } else if (row == row_) {
        state = gdSelected | (hasFocus() ? gdFocused : 0u);
        canvas.Brush.Color = pal.color(QPalette::Highlight);
        canvas.Font.Color = pal.color(QPalette::HighlightedText);
    } else {
        canvas.Brush.Color = pal.color(QPalette::Base);
        canvas.Font.Color = pal.color(QPalette::Text);
    }
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 2, rect.Top + 2, Cells(col, row));
    Guarded([&] {
        if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
    });
    if (state & gdFixed) {
        // The raised edge of a header cell, over whatever the handler drew.
        const QColor brush = canvas.Brush.Color;
        canvas.Brush.Color = pal.color(QPalette::Light);
        canvas.FillRect({rect.Left, rect.Top, rect.Right, rect.Top + 1});
        canvas.FillRect({rect.Left, rect.Top, rect.Left + 1, rect.Bottom});
        canvas.Brush.Color = pal.color(QPalette::Mid);
        canvas.FillRect({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom});
        canvas.FillRect({rect.Right - 1, rect.Top, rect.Right, rect.Bottom});
        canvas.Brush.Color = brush;
    }
}

void TStringGrid::paintEvent(QPaintEvent*) {
    TellReadersOfNewCells();
    QPainter painter(viewport());
    QtCanvas canvas(painter, font());
    PaintCells(canvas);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        int col = -1, row = -1;
        MouseToCell(p.x(), p.y(), col, row);
        // Selected before the handler runs, so that OnMouseDown finds the new Row(). A click on
        // the header selects nothing but still reaches the handler.
        if (row >= FixedRows) SetRow(row);
    }
    Guarded([&] {
        if (OnMouseDown) OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    });
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    // Measured before scrolling, as rows of uneven height can change the number in view.
    const int page = std::max(VisibleDataRows(), 1);
    switch (event->key()) {
        case Qt::Key_Up: SetRow(row_ - 1); break;
        case Qt::Key_Down: SetRow(row_ + 1); break;
        case Qt::Key_PageUp:
            SetTopRow(topRow_ - page);
            SetRow(row_ - page);
            break;
        case Qt::Key_PageDown:
            // View and selection move by the same page, so the selected row keeps its place: with
            // a page of 4, top row 1 and row 2 become 5 and 6. Near the ends each is clamped on
            // its own.
            SetTopRow(topRow_ + page);
            SetRow(row_ + page);
            break;
        case Qt::Key_Home: SetRow(FixedRows); break;
        case Qt::Key_End: SetRow(RowCount() - 1); break;
        default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void TStringGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (!PopupMenu) {
        event->ignore();
        return;
    }
    PopupMenu->Popup(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
    event->accept();
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A taller viewport lowers the last useful top row, so the view is pulled back rather than
    // left with empty room below.
    UpdateScrollBars();
}

// The pixel distances are ignored: a step of a bar is a whole row or column, so both indices are
// read from the bars again.
void TStringGrid::scrollContentsBy(int, int) {
    if (updatingBars_) return;
    topRow_ = std::clamp(verticalScrollBar()->value() + FixedRows, FixedRows, MaxTopRow());
    leftCol_ = std::clamp(horizontalScrollBar()->value(), 0, MaxLeftCol());
    viewport()->update();
}

}  // namespace widgets

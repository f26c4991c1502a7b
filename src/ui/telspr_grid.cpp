// The results grid: filling it from the found list, emptying it, fitting
// its columns to the vertical scroll bar, and drawing its cells.
#include <QStyle>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "store/base.h"
#include "text/dos_win.h"
#include "ui/screen_sizes.h"
#include "ui/telspr.h"

namespace ui {

using namespace widgets;
using store::SortDir;
using store::TelBase;

// Row i of the grid is found entry i, read where the found list keeps it
// and converted only when the cell is drawn or a screen reader asks for
// it: the grid holds no copy of the list, and a refill costs the same for
// ten entries as for ten million.
void TForm1::ShowFound() {
    FitColumns();
    DBTable->ReadDataRowsThrough([this](int col, int row, std::string& win1251) { ReadFoundCell(col, row, win1251); });
    DBTable->Repaint();
    if (mmEdit_edit->isVisible()) SetEditAndDeleteEnabled(true);
}

void TForm1::ReadFoundCell(int col, int row, std::string& win1251) const {
    win1251.clear();
    // Rows past the listed count stay blank, whatever the store holds by then.
    if (!TelBase || row < 1 || row > FoundCount || col < 0 || col >= kColumns) return;
    std::array<std::string_view, store::kFieldCount> fields;
    TelBase->GetFoundFields(row, fields);
    const store::FieldIndex field = store::kFileOrder[static_cast<std::size_t>(col)];
    win1251.assign(fields[field]);
    text::DosToWinInPlace(win1251);
    win1251.resize(TelBase->FoundFieldLen(field), ' ');  // the list keeps no closing blanks
}

void TForm1::ClearFound() {
    DBTable->ReadDataRowsThrough(nullptr);
    DBTable->SetRowCount(2);
    for (int c = 0; c < kColumns; ++c) DBTable->SetCell1251(c, 1, "");
    FitColumns();
    DBTable->Repaint();
    if (mmEdit_edit->isVisible()) SetEditAndDeleteEnabled(false);
}

void TForm1::SetEditAndDeleteEnabled(bool enabled) {
    for (TMenuItem* item : {mmEdit_edit, pmSort_edit, mmEdit_del, pmSort_del}) item->setEnabled(enabled);
}

// The columns make room for the grid's vertical scroll bar: 16 pixels as
// designed, scaled, or the style's own bar where it is wider (17 on Windows
// 10 and 11), lest a horizontal bar appear as well.
int TForm1::ScrollBarExtent() const {
    return DBTable->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DBTable);
}

void TForm1::FitColumns() {
    const int W = DBTable->width();
    int S = 0;
    for (int c = 0; c < kColumns; ++c) S += DBTable->ColWidths(c);
    const int m = std::max(ScaledGap(Scale, 16), ScrollBarExtent());
    // Widths in neither of the two states managed here are left alone.
    if (S < W - m - 8 || S > W - 8) return;

    if (FoundCount > 9) {
        if (ColumnFit() == cfNarrowed) return;
        // Column and designed threshold, in the order the columns give way.
        static constexpr std::array<std::pair<int, int>, kColumns> kThresholds{
            {{4, 64}, {3, 65}, {2, 150}, {1, 155}, {0, 75}}};
        for (const auto& [col, threshold] : kThresholds) {
            if (DBTable->ColWidths(col) > ScaledGap(Scale, threshold)) {
                DBTable->SetColWidths(col,
                                      DBTable->ColWidths(col) - std::max(ScaledSize(Scale, 16), ScrollBarExtent()));
                break;
            }
        }
        DBTable->Tag = cfNarrowed;
    } else {
        if (ColumnFit() == cfDesigned) return;
        DBTable->SetColWidths(4, DBTable->ColWidths(4) + W - S - 8);
        DBTable->Tag = cfDesigned;
    }
}

// The sort arrow stands in the headers of the applied key: the phone, the
// surname, or all three address columns.
bool TForm1::HeaderCarriesArrow(int col) const {
    const int index = cbSort->currentIndex();
    if (col == 0) return index == siTel;
    if (col == 1) return index == siFIO;
    return (col == 2 || col == 3 || col == 4) && index == siAdr;
}

SortDirection TForm1::HeaderOrder(int col) const {
    if (!HeaderCarriesArrow(col)) return SortDirection::None;
    return SortDir < 0 ? SortDirection::Ascending : SortDirection::Descending;
}

int TForm1::HeaderArrowGap(int col) const {
    if (col == 0) return ScaledGap(Scale, 2);
    if (col == 3) return ScaledGap(Scale, 6);
    return ScaledGap(Scale, 10);
}

void TForm1::DBTableDrawCell(QObject*, int ACol, int ARow, TRect Rect, GridDrawStates) {
    TCanvas& canvas = DBTable->Canvas();
    const int th = canvas.TextHeight(QStringLiteral("T"));
    const int textTop = (Rect.Top + Rect.Bottom - th) / 2;
    const int imageTop = (Rect.Top + Rect.Bottom - 13) / 2;

    if (ARow == 0) {
        canvas.FillRect(Rect);
        const QString caption = DBTable->Cells(ACol, 0);
        const int tw = canvas.TextWidth(caption);
        int x = (Rect.Left + Rect.Right - tw) / 2;
        if (HeaderCarriesArrow(ACol)) {
            const int g = HeaderArrowGap(ACol);
            x = x - g - 6;
            ImageSortList.Draw(canvas, x + tw + g, imageTop, (SortDir + 1) / 2);
        }
        canvas.TextOut(x, textTop, caption);
        return;
    }

    // An empty grid keeps the grid's own drawing of its blank row.
    if (FoundCount <= 0) return;
    canvas.FillRect(Rect);
    if (ACol == 0) {
        ImageSortList.Draw(canvas, Rect.Left + 2, imageTop, 2);
        canvas.TextOut(Rect.Left + 20, textTop, DBTable->Cells(ACol, ARow));
    } else {
        canvas.TextOut(Rect.Left + 5, textTop, DBTable->Cells(ACol, ARow));
    }
}

}  // namespace ui

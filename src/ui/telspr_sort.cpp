// Sort selection: the sort box, the Sort menu, the grid's pop-up menu and
// clicks on the grid's header.
#include "store/base.h"
#include "ui/telspr.h"

namespace ui {

using namespace widgets;

void TForm1::cbSortChange(QObject*) {}
void TForm1::mmSort_telClick(QObject*) {}
void TForm1::mmSort_fioClick(QObject*) {}
void TForm1::mmSort_adrClick(QObject*) {}
void TForm1::mmSort_noClick(QObject*) {}
void TForm1::DBTableMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

// The box draws its own items; the arrow marks the order applied last.
void TForm1::cbSortDrawItem(QObject*, int Index, TRect Rect, TOwnerDrawStates) {
    TCanvas& canvas = cbSort->Canvas();
    const int th = canvas.TextHeight(QStringLiteral("T"));
    canvas.FillRect(Rect);
    if (Index >= 0 && Index <= 2 && Index == cbSort->Tag)
        ImageSortList.Draw(canvas, Rect.Right - 16, (Rect.Top + Rect.Bottom) / 2 - 6, (SortDir + 1) / 2);
    canvas.TextOut(Rect.Left + 2, (Rect.Top + Rect.Bottom - th) / 2, cbSort->itemText(Index));
}

}  // namespace ui

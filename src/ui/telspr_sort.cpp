// Sort selection: the sort box, the Sort menu, the grid's pop-up menu and
// clicks on the grid's header.
#include <optional>

#include "store/base.h"
#include "ui/telspr.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/cursor.h"

namespace ui {

using namespace widgets;
using store::SortDir;
using store::TelBase;

namespace {

// Longer lists than this show the hourglass while they are sorted.
constexpr std::int32_t kQuickSortLimit = 200;

}  // namespace

void TForm1::cbSortChange(QObject*) {
    const int i = cbSort->currentIndex();
    const std::pair<TMenuItem*, TMenuItem*> pairs[] = {
        {pmSort_tel, mmSort_tel}, {pmSort_fio, mmSort_fio}, {pmSort_adr, mmSort_adr}, {pmSort_no, mmSort_no}};
    if (i >= siTel && i <= siNone) {
        pairs[i].first->setChecked(true);
        pairs[i].second->setChecked(true);
    }
    if (i == AppliedSort()) SortDir = -SortDir;
    DBTable->Repaint();
    if (i != siNone && FoundCount > 0) {
        std::optional<HourGlass> hourGlass;
        if (FoundCount > kQuickSortLimit) hourGlass.emplace();
        TelBase->SortFound(static_cast<std::uint8_t>(i));
        ShowFound();
    }
    cbSort->Tag = i;
    cbSort->repaint();
    Announce(*cbSort, SortSpoken());
}

SortDirection TForm1::AppliedOrder() const {
    const int i = AppliedSort();
    if (i < siTel || i > siAdr) return SortDirection::None;
    return SortDir < 0 ? SortDirection::Ascending : SortDirection::Descending;
}

// "по адресу, по убыванию, найдено: 12", from the Sort menu's own captions.
QString TForm1::SortSpoken() const {
    const TMenuItem* items[] = {mmSort_tel, mmSort_fio, mmSort_adr, mmSort_no};
    const int i = AppliedSort();
    QString spoken = i >= siTel && i <= siNone ? QString(items[i]->text()).remove(QLatin1Char('&')) : QString();
    if (AppliedOrder() != SortDirection::None) spoken += QStringLiteral(", ") + SortOrderText(AppliedOrder());
    if (i != siNone && FoundCount > 0) spoken += QStringLiteral(", ") + lbFind->text().trimmed();
    return spoken;
}

void TForm1::mmSort_telClick(QObject* Sender) {
    cbSort->SetItemIndex(siTel);
    cbSortChange(Sender);
}

void TForm1::mmSort_fioClick(QObject* Sender) {
    cbSort->SetItemIndex(siFIO);
    cbSortChange(Sender);
}

void TForm1::mmSort_adrClick(QObject* Sender) {
    cbSort->SetItemIndex(siAdr);
    cbSortChange(Sender);
}

void TForm1::mmSort_noClick(QObject* Sender) {
    cbSort->SetItemIndex(siNone);
    cbSortChange(Sender);
}

// A left click on a header chooses its key; the house and flat headers
// belong to the address, as the header's arrow shows.
void TForm1::DBTableMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    if (Button != Qt::LeftButton || !cbSort->isEnabled()) return;
    int col = -1;
    int row = -1;
    DBTable->MouseToCell(X, Y, col, row);
    if (col < 0 || row != 0) return;
    cbSort->SetItemIndex(col <= siAdr ? col : siAdr);
    cbSortChange(Sender);
}

// The box draws its own items; the arrow marks the order applied last.
void TForm1::cbSortDrawItem(QObject*, int Index, TRect Rect, OwnerDrawStates) {
    TCanvas& canvas = cbSort->Canvas();
    const int th = canvas.TextHeight(QStringLiteral("T"));
    canvas.FillRect(Rect);
    if (Index >= siTel && Index <= siAdr && Index == AppliedSort())
        ImageSortList.Draw(canvas, Rect.Right - 16, (Rect.Top + Rect.Bottom) / 2 - 6, (SortDir + 1) / 2);
    canvas.TextOut(Rect.Left + 2, (Rect.Top + Rect.Bottom - th) / 2, cbSort->itemText(Index));
}

}  // namespace ui

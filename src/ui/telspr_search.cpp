// The search panel: the criteria fields, the Search and Clear buttons and
// the Find menu.
#include <QTimer>

#include "store/base.h"
#include "text/dos_win.h"
#include "ui/telspr.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/cursor.h"

namespace ui {

using namespace widgets;
using store::TBaseRec;
using store::TelBase;

namespace {

// The Search button's caption for the length of a search, with its
// repaints; "Поиск" comes back also when the search fails.
class SearchingCaption {
public:
    explicit SearchingCaption(TButton& button) : button_(button) {
        button_.setText(QStringLiteral("Ищем"));
        button_.repaint();
    }
    ~SearchingCaption() {
        button_.setText(QStringLiteral("Поиск"));
        button_.repaint();
    }
    SearchingCaption(const SearchingCaption&) = delete;
    SearchingCaption& operator=(const SearchingCaption&) = delete;

private:
    TButton& button_;
};

}  // namespace

void TForm1::UpdateSearch() {
    for (const std::string& text :
         {DBFIO->Text1251(), DBTel->Text1251(), DBUl->Text1251(), DBDom->Text1251(), DBKv->Text1251()}) {
        if (!text.empty()) {
            EnableSearch();
            return;
        }
    }
    DisableSearch();
}

void TForm1::EnableSearch() {
    for (TMenuItem* item : {mmFind_start, mmFind_erase, mmFind_startext}) item->setEnabled(true);
    // While an entry is being changed or added no search may start.
    pmAll_find->setEnabled(mmEdit_on->isEnabled());
    btStart->setEnabled(true);
    btErase->setEnabled(true);
}

void TForm1::DisableSearch() {
    for (TMenuItem* item : {mmFind_start, mmFind_erase, mmFind_startext, pmAll_find}) item->setEnabled(false);
    btStart->setEnabled(false);
    btErase->setEnabled(false);
}

void TForm1::DBTelChange(QObject*) {
    UpdateSearch();
    if (SearchAsTyped()) AskForTypedSearch();
}

void TForm1::mmFind_astypedClick(QObject*) { mmFind_astyped->setChecked(!mmFind_astyped->isChecked()); }

// Keys typed while a search runs wait in the window system's queue; they
// are all taken in before the timer fires, so a burst of them costs one
// search, for the text they leave, and none for the texts between.
void TForm1::AskForTypedSearch() {
    if (searching_) {
        typedWaiting_ = true;  // a message shown by the search lets events in
        return;
    }
    typedSearch_->start();
}

// As Enter would, but only while the search commands are open: never while
// an entry is being changed or added (its values fill the fields), and not
// for fields emptied, which the Clear button and the end of an edit do,
// and which would list the whole table.
void TForm1::RunTypedSearch() {
    if (!SearchAsTyped() || !mmEdit_on->isEnabled() || !btStart->isEnabled()) return;
    btStartClick(btStart);
}

// Enter searches, even with every field empty, unless an entry is being
// changed or added.
void TForm1::DBFIOKeyPress(QObject*, char& Key) {
    if (Key == '\r' && mmEdit_on->isEnabled()) btStartClick(btStart);
}

void TForm1::btStartClick(QObject*) {
    // A change asked for during this search is searched for after it.
    struct SearchRun {
        TForm1& form;
        explicit SearchRun(TForm1& f) : form(f) { form.searching_ = true; }
        ~SearchRun() {
            form.searching_ = false;
            if (form.typedWaiting_) {
                form.typedWaiting_ = false;
                form.typedSearch_->start();
            }
        }
    } run(*this);
    SearchingCaption searching(*btStart);
    TBaseRec criteria;
    criteria.FIO = WinToDos(DBFIO->Text1251());
    criteria.Tel = WinToDos(DBTel->Text1251());
    criteria.Ul = WinToDos(DBUl->Text1251());
    criteria.Dom = WinToDos(DBDom->Text1251());
    criteria.Kv = WinToDos(DBKv->Text1251());
    const bool listed = OnTheOpenTable([&] {
        try {
            HourGlass hourGlass;
            FoundCount = SearchMode() == smExtended ? TelBase->FindExt(criteria) : TelBase->Find(criteria);
            if (FoundCount != 0) {
                TelBase->SortFound(static_cast<std::uint8_t>(cbSort->currentIndex()));
                DBTable->SetRowCount(FoundCount + 1);
                ShowFound();
            }
        } catch (...) {
            // The found list is gone with the failed search: the grid must
            // not go on offering its entries.
            FoundCount = 0;
            ClearFound();
            ShowFoundCount();
            throw;
        }
    });
    if (!listed) return;
    if (FoundCount == 0) ClearFound();
    ShowFoundCount();
}

void TForm1::ShowFoundCount() {
    lbFind->SetCaption(QStringLiteral("найдено: ") + QString::number(FoundCount) + QStringLiteral("     "));
    // Heard as well as seen: a search, a save or a delete that found or
    // left nothing would otherwise pass in silence.
    Announce(*lbFind, lbFind->text().trimmed());
}

void TForm1::btEraseClick(QObject*) {
    for (TEdit* field : {DBTel, DBFIO}) field->clear();
    DBUl->SetText1251("");
    for (TEdit* field : {DBDom, DBKv}) field->clear();
    UpdateSearch();
    DBFIO->setFocus();
}

void TForm1::mmFind_startClick(QObject* Sender) { btStartClick(Sender); }
void TForm1::pmAll_findClick(QObject* Sender) { btStartClick(Sender); }

void TForm1::mmFind_startextClick(QObject* Sender) {
    btStart->Tag = smExtended;
    // Every later search is a plain one again, also after a failed one.
    struct PlainAgain {
        TButton* button;
        ~PlainAgain() { button->Tag = smPlain; }
    } plainAgain{btStart};
    btStartClick(Sender);
}

}  // namespace ui

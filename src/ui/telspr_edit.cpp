// Edit mode: changing, adding and deleting entries of the table. The five
// criteria fields serve as the entry form, the Search and Clear buttons as
// Save and Cancel, and every change goes straight into the table file.
#include <QLineEdit>

#include <functional>
#include <stdexcept>

#include "registration/registration_key.h"
#include "text/dos_win.h"
#include "ui/globals.h"
#include "ui/telspr.h"
#include "ui/widgets/field_note.h"

namespace ui {

using namespace widgets;
using store::TBaseRec;
using store::TelBase;

namespace {

// The store cuts a value longer than its field, as it must: the user is told
// beside the field as soon as the text grows past it, not after saving.
// Held is the field's length, or 0 outside an edit.
void WatchHeldLengths(TForm1& form, const std::function<int(store::FieldIndex)>& held) {
    SetHeldLength(*form.DBFIO, *form.DBFIO, held(store::fiFIO));
    SetHeldLength(*form.DBTel, *form.DBTel, held(store::fiTel));
    SetHeldLength(*form.DBUl->lineEdit(), *form.DBUl, held(store::fiUl));
    SetHeldLength(*form.DBDom, *form.DBDom, held(store::fiDom));
    SetHeldLength(*form.DBKv, *form.DBKv, held(store::fiKv));
}

}  // namespace

std::array<TMenuItem*, 15> TForm1::EditingItems() const {
    return {mmEdit_1,    mmEdit_edit, mmEdit_del, mmEdit_ins, mmEdit_2,   mmEdit_save,  mmEdit_undo, pmSort_1,
            pmSort_edit, pmSort_del,  pmSort_ins, pmAll_ins,  pmAll_save, pmAll_cancel, pmAll_2};
}

// Not for a table open for reading only: nothing could be saved into it.
void TForm1::EditOn() {
    if (TelBase && TelBase->ReadOnly()) {
        mmEdit_off->setChecked(true);
        ShowMessage(ReadOnlyText());
        return;
    }
    mmEdit_on->setChecked(true);
    for (TMenuItem* item : EditingItems()) item->setVisible(true);
    SetEditAndDeleteEnabled(FoundCount > 0);
    for (TMenuItem* item : {mmEdit_ins, pmSort_ins, pmAll_ins}) item->setEnabled(true);
    for (TMenuItem* item : {mmEdit_save, mmEdit_undo, pmAll_save, pmAll_cancel}) item->setEnabled(false);
}

// The enabled states stay as they are; EditOn sets them afresh.
void TForm1::EditOff() {
    mmEdit_off->setChecked(true);
    for (TMenuItem* item : EditingItems()) item->setVisible(false);
}

void TForm1::BeginEdit() {
    btStart->setText(QStringLiteral("Сохранить"));
    btStart->OnClick = [this](QObject* s) { mmEdit_saveClick(s); };
    btErase->setText(QStringLiteral("Отменть"));
    btErase->OnClick = [this](QObject* s) { mmEdit_undoClick(s); };
    SetEditingLock(true);
    const store::FieldLayoutEntries& layout = TelBase->FieldLayout();
    WatchHeldLengths(*this, [&](store::FieldIndex i) { return static_cast<int>(layout[i].Len); });
}

// "Пуск", not the form's "Поиск": the next search puts "Поиск" back.
void TForm1::EndEdit() {
    btStart->setText(QStringLiteral("Пуск"));
    btStart->OnClick = [this](QObject* s) { btStartClick(s); };
    btErase->setText(QStringLiteral("Очистить"));
    btErase->OnClick = [this](QObject* s) { btEraseClick(s); };
    SetEditingLock(false);
    WatchHeldLengths(*this, [](store::FieldIndex) { return 0; });
}

// While an entry is being changed or added, nothing may search, sort or
// open another table; the enabled state of the two buttons is the search
// panel's.
void TForm1::SetEditingLock(bool editing) {
    const bool free = !editing;
    for (TMenuItem* item : {mmEdit_edit, pmSort_edit}) item->setEnabled(false);
    for (TMenuItem* item : {mmEdit_ins, pmSort_ins, pmAll_ins}) item->setEnabled(free);
    if (editing || FoundCount > 0)
        for (TMenuItem* item : {mmEdit_del, pmSort_del}) item->setEnabled(free);
    for (TMenuItem* item : {mmEdit_on, mmEdit_off}) item->setEnabled(free);
    for (TMenuItem* item : {mmEdit_save, mmEdit_undo, pmAll_save, pmAll_cancel}) item->setEnabled(editing);
    pmAll_find->setEnabled(free);
    cbSort->setEnabled(free);
    mmFind->setEnabled(free);
    mmBase_fileopen->setEnabled(free);
    mmSort->setEnabled(free);
    for (TMenuItem* item : {pmSort_tel, pmSort_fio, pmSort_adr, pmSort_no}) item->setEnabled(free);
}

void TForm1::mmEdit_onClick(QObject*) { EditOn(); }
void TForm1::mmEdit_offClick(QObject*) { EditOff(); }

// The values appear as stored, blanks to the field's length included, with
// the caret at the start of each field.
void TForm1::mmEdit_editClick(QObject*) {
    TelBase->GetFound(DBTable->Row(), editFound_);
    EditRec = editFound_;
    DBFIO->SetText1251(DosToWin(EditRec.FIO));
    DBTel->SetText1251(DosToWin(EditRec.Tel));
    DBUl->SetText1251(DosToWin(EditRec.Ul));
    DBDom->SetText1251(DosToWin(EditRec.Dom));
    DBKv->SetText1251(DosToWin(EditRec.Kv));
    BeginEdit();
    mmEdit_edit->Tag = eaChange;
    DBFIO->setFocus();
}

void TForm1::mmEdit_insClick(QObject* Sender) {
    btEraseClick(Sender);
    BeginEdit();
    DBFIO->setFocus();
    mmEdit_edit->Tag = eaAdd;
}

void TForm1::mmEdit_saveClick(QObject* Sender) {
    // Taken as typed: a field of blanks is not empty.
    EditRec.FIO = WinToDos(DBFIO->Text1251());
    EditRec.Tel = WinToDos(DBTel->Text1251());
    EditRec.Ul = WinToDos(DBUl->Text1251());
    EditRec.Dom = WinToDos(DBDom->Text1251());
    EditRec.Kv = WinToDos(DBKv->Text1251());
    if (EditRec.FIO.empty() && EditRec.Tel.empty() && EditRec.Ul.empty() && EditRec.Dom.empty() && EditRec.Kv.empty())
        return;

    EndEdit();
    const bool adding = EditAction() == eaAdd;
    const bool written = OnTheOpenTable([&] {
        if (adding) {
            TelBase->AppendRec(EditRec);
            EditRec.RecNo = TelBase->FRecCount();
        } else {
            // Refused, with nothing written, when another program changed or
            // moved the record since it was listed.
            TelBase->UpdateRec(EditRec, editFound_);
        }
    });
    if (!written) return;
    // The grid lists the entry as the file now holds it, cut to its fields.
    FoundCount = TelBase->LoadOne(EditRec.RecNo);
    ShowFoundCount();
    btEraseClick(Sender);
    DBTable->SetRowCount(FoundCount + 1);
    ShowFound();
    if (adding) {
        BaseInfo.SetRecCount(TelBase->FRecCount());
        WriteRegisteredCount();
        ShowRegisteredCount();
    }
    DBFIO->setFocus();
}

// The table, the found list and the grid stay as they were.
void TForm1::mmEdit_undoClick(QObject* Sender) {
    btEraseClick(Sender);
    EndEdit();
    mmEdit_edit->Tag = eaNone;
    DBFIO->setFocus();
}

// No confirmation: the entry is gone from the file when this returns.
void TForm1::mmEdit_delClick(QObject* Sender) {
    TBaseRec rec;
    TelBase->GetFound(DBTable->Row(), rec);
    // Refused, as a change is, when the record no longer holds the entry.
    if (!OnTheOpenTable([&] { BaseInfo.SetRecCount(TelBase->DeleteRec(rec)); })) return;
    FoundCount = 0;
    btEraseClick(Sender);
    ClearFound();
    WriteRegisteredCount();
    ShowRegisteredCount();
    ShowFoundCount();
    DBFIO->setFocus();
}

// The registration follows the file's record count, so that the next start
// finds it matching the table. The key is opened without creating it: the
// start-up registered the table before any edit was possible, so a missing
// key was removed behind the program's back.
void TForm1::WriteRegisteredCount() {
    registration::RegistrationKey key(*Reg, registration::RegistrationKey::Opening::Existing);
    if (!key.IsOpen())
        throw std::runtime_error("Раздел реестра " + registration::ShownRegistrationKey() +
                                 " удалён другой программой, "
                                 "и новое число записей в нём не сохранено; сама таблица уже изменена. "
                                 "При следующем запуске программа попросит выбрать таблицу заново.");
    key.WriteBlock(BaseInfo);
}

}  // namespace ui

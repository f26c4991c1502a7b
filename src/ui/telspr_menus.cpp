// TForm1's main menu and its two pop-up menus: captions, keys, initial
// states and the handler each item goes to.
#include <QMenuBar>

#include "ui/telspr.h"

namespace ui {

using namespace widgets;

namespace {

// Adds the item first and then hangs the handler on it, and returns the pointer so that the form
// can keep it and later switch the item's mark, visibility or enabled state. Names and captions
// are read as UTF-8, so the Cyrillic literals need this source kept in that encoding. An empty
// key, the default, leaves the item without a shortcut.
TMenuItem* Item(MenuItems& menu, const char* name, const char* caption, std::function<void(QObject*)> onClick,
                const QKeySequence& key = {}) {
    auto* item = menu.Add(QString::fromUtf8(name), QString::fromUtf8(caption));
    item->OnClick = std::move(onClick);
    if (!key.isEmpty()) item->setShortcut(key);
    return item;
}

// The pointer matters for lines that are hidden together with the commands they set apart, such as
// mmEdit_1 and pmAll_2.
TMenuItem* Separator(MenuItems& menu, const char* name) {
    return menu.Add(QString::fromUtf8(name), QStringLiteral("-"));
}

}  // namespace

// Menus appear in the order they are added, and MainMenu1 has to exist before the first of them.
// The handlers capture the form itself, so they read its fields at the click and not at creation.
void TForm1::CreateMainMenu() {
    MainMenu1 = new TMainMenu(this, QStringLiteral("MainMenu1"), menuBar());
    // Keeps the bar inside the window on platforms where Qt would otherwise move it to the
    // system's own menu bar.
    menuBar()->setNativeMenuBar(false);

    mm_Base = MainMenu1->Add(QStringLiteral("mm_Base"), QStringLiteral("&База"));
    mmBase_fileopen = Item(
        *mm_Base, "mmBase_fileopen", "&Файл базы", [this](QObject* s) { mmBase_fileopenClick(s); },
        QKeySequence(Qt::CTRL | Qt::Key_F));
    mmBase_opt = Item(*mm_Base, "mmBase_opt", "&Сохранять настройки", [this](QObject* s) { mmBase_optClick(s); });
    mmBase_1 = Separator(*mm_Base, "mmBase_1");
    mmBase_exit = Item(
        *mm_Base, "mmBase_exit", "&Выход", [this](QObject* s) { mmBase_exitClick(s); },
        QKeySequence(Qt::ALT | Qt::Key_X));

    // Called here so that the edit menu stands between the base and search menus; it adds to
    // MainMenu1, which is set above.
    CreateEditMenu();

    mmFind = MainMenu1->Add(QStringLiteral("mmFind"), QStringLiteral("&Поиск"));
    mmFind_start = Item(
        *mmFind, "mmFind_start", "&начать", [this](QObject* s) { mmFind_startClick(s); }, QKeySequence(Qt::Key_F3));
    mmFind_erase = Item(
        *mmFind, "mmFind_erase", "&очистить", [this](QObject* s) { btEraseClick(s); },
        QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    mmFind_1 = Separator(*mmFind, "mmFind_1");
    mmFind_startext = Item(
        *mmFind, "mmFind_startext", "ра&сширенный", [this](QObject* s) { mmFind_startextClick(s); },
        QKeySequence(Qt::CTRL | Qt::Key_F3));
    // The criteria fields start empty, so there is nothing to search for. EnableSearch and
    // DisableSearch switch these same three items later; a further search command has to be added
    // there too.
    for (auto* item : {mmFind_start, mmFind_erase, mmFind_startext}) item->setEnabled(false);
    mmFind_2 = Separator(*mmFind, "mmFind_2");
    // The handler flips the mark itself; RestoreSearchAsTyped may set it from the saved value at
    // start-up.
    mmFind_astyped =
        Item(*mmFind, "mmFind_astyped", "Искать при вводе", [this](QObject* s) { mmFind_astypedClick(s); });

    mmSort = MainMenu1->Add(QStringLiteral("mmSort"), QStringLiteral("&Сортировка"));
    mmSort_tel = Item(
        *mmSort, "mmSort_tel", "по &телефону", [this](QObject* s) { mmSort_telClick(s); },
        QKeySequence(Qt::CTRL | Qt::Key_1));
    mmSort_fio = Item(
        *mmSort, "mmSort_fio", "по &фамилии", [this](QObject* s) { mmSort_fioClick(s); },
        QKeySequence(Qt::CTRL | Qt::Key_2));
    mmSort_adr = Item(
        *mmSort, "mmSort_adr", "по &адресу", [this](QObject* s) { mmSort_adrClick(s); },
        QKeySequence(Qt::CTRL | Qt::Key_3));
    mmSort_no = Item(
        *mmSort, "mmSort_no", "без &сортировки", [this](QObject* s) { mmSort_noClick(s); },
        QKeySequence(Qt::CTRL | Qt::Key_4));
    // cbSortChange only checks the chosen item and never unchecks the previous one, so it relies
    // on the radio group to clear the old mark.
    for (auto* item : {mmSort_tel, mmSort_fio, mmSort_adr, mmSort_no}) item->SetRadioItem(true);
    mmSort_no->setChecked(true);

    mmInfo = MainMenu1->Add(QStringLiteral("mmInfo"), QStringLiteral("&Инфо"));
    mmInfo_autor = Item(*mmInfo, "mmInfo_autor", "&Автор", [this](QObject* s) { mmInfo_autorClick(s); });
}

void TForm1::CreateEditMenu() {
    mmEdit = MainMenu1->Add(QStringLiteral("mmEdit"), QStringLiteral("&Редактирование"));
    // Whether this item is enabled also tells the search code that no entry is being changed or
    // added: Enter, the typed search and pmAll_find all test it.
    mmEdit_on = Item(*mmEdit, "mmEdit_on", "&вкл.", [this](QObject* s) { mmEdit_onClick(s); });
    mmEdit_off = Item(*mmEdit, "mmEdit_off", "&откл.", [this](QObject* s) { mmEdit_offClick(s); });
    mmEdit_on->SetRadioItem(true);
    mmEdit_off->SetRadioItem(true);
    mmEdit_off->setChecked(true);
    mmEdit_off->setDefault(true);
    mmEdit_1 = Separator(*mmEdit, "mmEdit_1");
    mmEdit_edit = Item(*mmEdit, "mmEdit_edit", "р&едактировать", [this](QObject* s) { mmEdit_editClick(s); });
    mmEdit_del = Item(*mmEdit, "mmEdit_del", "уд&алить", [this](QObject* s) { mmEdit_delClick(s); });
    mmEdit_ins = Item(*mmEdit, "mmEdit_ins", "д&обавить", [this](QObject* s) { mmEdit_insClick(s); });
    mmEdit_2 = Separator(*mmEdit, "mmEdit_2");
    mmEdit_save = Item(*mmEdit, "mmEdit_save", "&сохранить", [this](QObject* s) { mmEdit_saveClick(s); });
    mmEdit_undo = Item(*mmEdit, "mmEdit_undo", "о&тменить", [this](QObject* s) { mmEdit_undoClick(s); });
    // Hidden together with their separators while edit mode is off. KeepEditModeOffIfReadOnly
    // takes a visible mmEdit_edit to mean that the mode is on, so this state has to agree with the
    // mark on mmEdit_off.
    for (auto* item : {mmEdit_1, mmEdit_edit, mmEdit_del, mmEdit_ins, mmEdit_2, mmEdit_save, mmEdit_undo})
        item->setVisible(false);
}

// Shares the main menu's handlers, so both menus take one path: pmSort_adr calls mmSort_adrClick,
// which sets the sort box to siAdr and runs cbSortChange, and that marks the item in both menus.
void TForm1::CreateSortPopup() {
    pmSort = new TPopupMenu(this, QStringLiteral("pmSort"));
    pmSort_tel = Item(*pmSort, "pmSort_tel", "по телефону", [this](QObject* s) { mmSort_telClick(s); });
    pmSort_fio = Item(*pmSort, "pmSort_fio", "по фамилии", [this](QObject* s) { mmSort_fioClick(s); });
    pmSort_adr = Item(*pmSort, "pmSort_adr", "по адресу", [this](QObject* s) { mmSort_adrClick(s); });
    pmSort_no = Item(*pmSort, "pmSort_no", "не сортировать", [this](QObject* s) { mmSort_noClick(s); });
    for (auto* item : {pmSort_tel, pmSort_fio, pmSort_adr, pmSort_no}) item->SetRadioItem(true);
    // Has to match the initial mark on mmSort_no, since the two menus show one sort choice.
    pmSort_no->setChecked(true);
    pmSort_1 = Separator(*pmSort, "pmSort_1");
    pmSort_edit = Item(*pmSort, "pmSort_edit", "редактировать", [this](QObject* s) { mmEdit_editClick(s); });
    pmSort_del = Item(*pmSort, "pmSort_del", "удалить", [this](QObject* s) { mmEdit_delClick(s); });
    pmSort_ins = Item(*pmSort, "pmSort_ins", "добавить", [this](QObject* s) { mmEdit_insClick(s); });
    for (auto* item : {pmSort_1, pmSort_edit, pmSort_del, pmSort_ins}) item->setVisible(false);
    pmSort_2 = Separator(*pmSort, "pmSort_2");
    pmSort_exit = Item(*pmSort, "pmSort_exit", "выход", [this](QObject* s) { pmSort_exitClick(s); });
}

void TForm1::CreateWindowPopup() {
    pmAll = new TPopupMenu(this, QStringLiteral("pmAll"));
    pmAll_ins = Item(*pmAll, "pmAll_ins", "добавить", [this](QObject* s) { mmEdit_insClick(s); });
    pmAll_ins->setVisible(false);
    pmAll_find = Item(*pmAll, "pmAll_find", "поиск", [this](QObject* s) { pmAll_findClick(s); });
    // EnableSearch opens this item only if mmEdit_on is enabled as well, unlike the main menu's
    // search items.
    pmAll_find->setEnabled(false);
    pmAll_1 = Separator(*pmAll, "pmAll_1");
    pmAll_save = Item(*pmAll, "pmAll_save", "сохранить", [this](QObject* s) { mmEdit_saveClick(s); });
    pmAll_cancel = Item(*pmAll, "pmAll_cancel", "отмена", [this](QObject* s) { mmEdit_undoClick(s); });
    pmAll_2 = Separator(*pmAll, "pmAll_2");
    // pmAll_2 goes with the two commands above it; otherwise two separators would stand side by
    // side. At first the menu shows the search item, one line and the exit.
    for (auto* item : {pmAll_save, pmAll_cancel, pmAll_2}) item->setVisible(false);
    pmAll_exit = Item(*pmAll, "pmAll_exit", "выход", [this](QObject* s) { pmAll_exitClick(s); });
}

}  // namespace ui

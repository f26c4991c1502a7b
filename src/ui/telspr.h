// The main window of the telephone directory, TForm1: its controls, menus,
// file dialog, timer and image lists, and the handlers their events go to.
// The implementation is split by concern: layout and menus, start-up and
// scaling, registration, search panel, results grid, sorting, edit mode,
// settings and closing, clock face.
#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "store/base.h"
#include "ui/lock_wait_cursor.h"
#include "ui/widgets/canvas.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/edit.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/image_list.h"
#include "ui/widgets/menus.h"
#include "ui/widgets/string_grid.h"
#include "ui/widgets/user_dialogs.h"

class QTime;
class QTimer;

namespace registration {
class RegistrationKey;
}

namespace ui {

class StreetList;
using widgets::TRect;

// What becomes of a window after its closing event.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm1 : public QMainWindow {
public:
    // The client area's size as designed, below the menu bar.
    static constexpr int kClientWidth = 528;
    static constexpr int kClientHeight = 360;
    static constexpr int kLeft = 227;
    static constexpr int kTop = 119;
    // The grid's columns: the fields in the file's order.
    static constexpr int kColumns = static_cast<int>(store::kFieldCount);

    // Creates the window with its designed values and runs FormCreate, all
    // before the window is first shown. A table named (the file system's
    // bytes) is started on as if chosen with "&Файл базы".
    explicit TForm1(std::string tableToOpen = {});
    ~TForm1() override;

    // The client area: the parent of the window's controls ("Form1" in the layout).
    QWidget* Client() const { return client_; }

    // --- controls, in the order in which they are created ---
    widgets::TBevel* Bevel1;
    widgets::TPaintBox* pbClock;
    widgets::TBevel* Bevel2;
    widgets::TButton* btStart;
    widgets::TButton* btErase;
    widgets::TButton* btExit;
    widgets::TGroupBox* GroupBox1;
    widgets::TLabel* lbUl;
    widgets::TLabel* lbFIO;
    widgets::TLabel* lbDom;
    widgets::TLabel* lbKv;
    widgets::TLabel* lbTel;
    widgets::TEdit* DBFIO;
    widgets::TEdit* DBTel;
    widgets::TEdit* DBDom;
    widgets::TEdit* DBKv;
    widgets::TComboBox* DBUl;
    widgets::TStringGrid* DBTable;
    widgets::TGroupBox* gbSort;
    widgets::TComboBox* cbSort;
    widgets::TPanel* pInfo;
    widgets::TLabel* Label1;
    widgets::TLabel* lbCZap;
    widgets::TLabel* lbFind;
    // Beside the count, shown only while the table is open for reading only.
    widgets::TLabel* lbReadOnly;

    // --- the main menu ---
    widgets::TMainMenu* MainMenu1;
    widgets::SubMenu* mm_Base;
    widgets::TMenuItem* mmBase_fileopen;
    widgets::TMenuItem* mmBase_opt;
    widgets::TMenuItem* mmBase_1;
    widgets::TMenuItem* mmBase_exit;
    widgets::SubMenu* mmEdit;
    widgets::TMenuItem* mmEdit_on;
    widgets::TMenuItem* mmEdit_off;
    widgets::TMenuItem* mmEdit_1;
    widgets::TMenuItem* mmEdit_edit;
    widgets::TMenuItem* mmEdit_del;
    widgets::TMenuItem* mmEdit_ins;
    widgets::TMenuItem* mmEdit_2;
    widgets::TMenuItem* mmEdit_save;
    widgets::TMenuItem* mmEdit_undo;
    widgets::SubMenu* mmFind;
    widgets::TMenuItem* mmFind_start;
    widgets::TMenuItem* mmFind_erase;
    widgets::TMenuItem* mmFind_1;
    widgets::TMenuItem* mmFind_startext;
    widgets::TMenuItem* mmFind_2;
    widgets::TMenuItem* mmFind_astyped;
    widgets::SubMenu* mmSort;
    widgets::TMenuItem* mmSort_tel;
    widgets::TMenuItem* mmSort_fio;
    widgets::TMenuItem* mmSort_adr;
    widgets::TMenuItem* mmSort_no;
    widgets::SubMenu* mmInfo;
    widgets::TMenuItem* mmInfo_autor;

    // --- the grid's pop-up menu ---
    widgets::TPopupMenu* pmSort;
    widgets::TMenuItem* pmSort_tel;
    widgets::TMenuItem* pmSort_fio;
    widgets::TMenuItem* pmSort_adr;
    widgets::TMenuItem* pmSort_no;
    widgets::TMenuItem* pmSort_1;
    widgets::TMenuItem* pmSort_edit;
    widgets::TMenuItem* pmSort_del;
    widgets::TMenuItem* pmSort_ins;
    widgets::TMenuItem* pmSort_2;
    widgets::TMenuItem* pmSort_exit;

    // --- the window's pop-up menu ---
    widgets::TPopupMenu* pmAll;
    widgets::TMenuItem* pmAll_ins;
    widgets::TMenuItem* pmAll_find;
    widgets::TMenuItem* pmAll_1;
    widgets::TMenuItem* pmAll_save;
    widgets::TMenuItem* pmAll_cancel;
    widgets::TMenuItem* pmAll_2;
    widgets::TMenuItem* pmAll_exit;

    // --- components without a place on the window ---
    widgets::TOpenDialog odBase;
    QTimer* Timer1;
    widgets::TImageList ImageSortList;
    widgets::TImageList ImageListClock;

    std::int32_t FoundCount = 0;
    double Scale = 1.0;

    // --- start-up and scaling ---
    void FormCreate(QObject* Sender);
    void ScaleControls(QWidget* Container, double Factor);
    // True when the start-up ended the program: the user cancelled the
    // choice of a table and had none to fall back on. The window is then
    // never shown.
    bool ProgramEnded() const { return programEnded_; }

    // --- search panel ---
    // The kind of search btStartClick runs, kept in the Tag of btStart.
    enum SearchModeTag : int { smPlain = 0, smExtended = -1 };
    SearchModeTag SearchMode() const { return btStart->Tag == smExtended ? smExtended : smPlain; }
    void UpdateSearch();
    // "найдено: " and FoundCount.
    void ShowFoundCount();
    void EnableSearch();
    void DisableSearch();
    void DBTelChange(QObject* Sender);
    void DBFIOKeyPress(QObject* Sender, char& Key);
    void btStartClick(QObject* Sender);
    void btEraseClick(QObject* Sender);
    void mmFind_startClick(QObject* Sender);
    void mmFind_startextClick(QObject* Sender);
    void pmAll_findClick(QObject* Sender);
    // "Искать при вводе": while it is checked, a change of a criteria field
    // searches as Enter would, once the keys waiting have been taken in.
    bool SearchAsTyped() const { return mmFind_astyped->isChecked(); }
    void mmFind_astypedClick(QObject* Sender);

    // --- results grid ---
    // Whether the columns gave way to the vertical scroll bar, kept in the
    // Tag of DBTable.
    enum ColumnFitTag : int { cfDesigned = 0, cfNarrowed = 1 };
    ColumnFitTag ColumnFit() const { return DBTable->Tag == cfNarrowed ? cfNarrowed : cfDesigned; }
    void ShowFound();
    void ClearFound();
    void FitColumns();
    int ScrollBarExtent() const;
    void DBTableDrawCell(QObject* Sender, int ACol, int ARow, TRect Rect, widgets::GridDrawStates State);

    // --- sort selection ---
    // The items of the sort box, in the order of the store's sort kinds.
    enum SortBoxIndex : int { siTel = 0, siFIO = 1, siAdr = 2, siNone = 3 };
    // The index that cbSortChange applied last, kept in the Tag of cbSort.
    int AppliedSort() const { return cbSort->Tag; }
    void cbSortChange(QObject* Sender);
    void cbSortDrawItem(QObject* Control, int Index, TRect Rect, widgets::OwnerDrawStates State);
    void mmSort_telClick(QObject* Sender);
    void mmSort_fioClick(QObject* Sender);
    void mmSort_adrClick(QObject* Sender);
    void mmSort_noClick(QObject* Sender);
    // The order the applied sort lists in, as its arrows show it: none for
    // "без сортировки".
    widgets::SortDirection AppliedOrder() const;
    // What a screen reader hears after a sort: the order with its direction
    // and, with entries listed, their count.
    QString SortSpoken() const;
    void DBTableMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    // --- edit mode ---
    // The entry being changed or added.
    store::TBaseRec EditRec;
    // What a save does, kept in the Tag of mmEdit_edit.
    enum EditActionTag : int { eaNone = 0, eaChange = 1, eaAdd = 2 };
    int EditAction() const { return mmEdit_edit->Tag; }
    void EditOn();
    void EditOff();
    void BeginEdit();
    void EndEdit();
    void mmEdit_onClick(QObject* Sender);
    void mmEdit_offClick(QObject* Sender);
    void mmEdit_editClick(QObject* Sender);
    void mmEdit_delClick(QObject* Sender);
    void mmEdit_insClick(QObject* Sender);
    void mmEdit_saveClick(QObject* Sender);
    void mmEdit_undoClick(QObject* Sender);

    // --- table registration ---
    // Registers a table; true when one was registered, false when the user
    // cancelled a choice that may be cancelled.
    bool SelectBase(bool Ask, bool MayCancel);
    void CheckBase();
    void mmBase_fileopenClick(QObject* Sender);

    // --- saved settings and closing ---
    // Restores the settings block from the registration key the start-up holds open.
    void RestoreSettings(registration::RegistrationKey& key);
    void mmBase_optClick(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void btExitClick(QObject* Sender);
    void mmBase_exitClick(QObject* Sender);
    void pmAll_exitClick(QObject* Sender);
    void pmSort_exitClick(QObject* Sender);

    // --- clock face ---
    void pbClockPaint(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    // The characters last drawn on the face, at most eight.
    QString ClockText;
    // The time of day in the long time format the face was made for, H:mm:ss.
    static QString LongTimeText(const QTime& time);
    // What a tick does with the time text t: draws the glyphs that changed.
    void ShowTimeText(QString t);

    // --- About window ---
    void mmInfo_autorClick(QObject* Sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    // The clock starts when the window is first shown.
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Layout (telspr_layout.cpp, telspr_menus.cpp, telspr_components.cpp).
    void CreateWindowFrame();
    void CreateControls();
    void CreateCriteria();
    void CreateInfoPanel();
    void CreateSortBox();
    void CreateMainMenu();
    void CreateEditMenu();
    void CreateSortPopup();
    void CreateWindowPopup();
    void CreateComponents();
    void ConnectControls();
    void SetTabOrder();
    void LeaveContextMenusToWindow();
    // Names and roles for screen readers (telspr_accessibility.cpp).
    void NameControlsForScreenReaders();
    void FitWindowToClient();
    int MenuBarHeight() const;
    void KeepBevel2AlongTop();

    // Start-up (telspr_startup.cpp).
    void ReportRegistryRecovery();
    void TakeOverOlderKey();
    void PrepareGrid();
    void FillClockFace();
    void ScaleWindow();
    void SetUpSortBox();

    // Registration (telspr_registration.cpp).
    bool TakeTableName(const QString& name);
    bool TakeTableToOpen();
    void RegisterTableToOpen();
    static bool SameFile(const std::string& a, const std::string& b);
    void OpenRegisteredTable();
    void CloseTable();
    void ForgetFoundEntries();
    // Runs a handler's store operation; when the table's file was replaced
    // or removed under the program, the table is let go, the user is told,
    // the table under its name is checked anew, and false says that the
    // handler's remaining steps are skipped.
    bool OnTheOpenTable(const std::function<void()>& operation);
    void ReadStreets(StreetList& streets);
    void OpenAsRegistered();
    void ShowRegisteredCount();
    void KeepEditModeOffIfReadOnly();
    QString ReadOnlyText() const;
    void EndProgram();

    // Edit mode (telspr_edit.cpp).
    // The entry as the grid listed it when its change began: the change is
    // written only while the record still holds it.
    store::TBaseRec editFound_;
    LockWaitCursor lockWaitCursor_;  // for TelBase, which the form outlives
    std::array<widgets::TMenuItem*, 15> EditingItems() const;
    void SetEditingLock(bool editing);
    void WriteRegisteredCount();

    // Searching as typed (telspr_search.cpp): a change only asks for the
    // search; it runs when no key waits, for the text the fields hold then.
    void AskForTypedSearch();
    void RunTypedSearch();
    QTimer* typedSearch_ = nullptr;
    bool searching_ = false;     // inside btStartClick
    bool typedWaiting_ = false;  // asked for while a search ran

    // Saved settings (telspr_settings.cpp).
    void RestoreSearchAsTyped(registration::RegistrationKey& key);
    void PlaceOnScreen(std::int32_t left, std::int32_t top);
    // The stored settings were looked at in this run: only then may closing
    // without the mark remove them (a start-up that failed earlier keeps them).
    bool storedOptionsRead_ = false;

    // Results grid (telspr_grid.cpp).
    bool HeaderCarriesArrow(int col) const;
    // The order a header tells a screen reader: its arrow's.
    widgets::SortDirection HeaderOrder(int col) const;
    int HeaderArrowGap(int col) const;
    void SetEditAndDeleteEnabled(bool enabled);
    void ReadFoundCell(int col, int row, std::string& win1251) const;

    QWidget* client_;
    bool programEnded_ = false;
    // The table named on the command line, until the start-up has taken it.
    std::string tableToOpen_;
};

}  // namespace ui

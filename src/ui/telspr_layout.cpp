// TForm1's window and controls as designed: places, sizes, texts, tab order
// and initial states, and the handler each control's events go to.
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QTimer>

#include "ui/globals.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"
#include "ui/widgets/screen.h"
#include "ui/widgets/win1251_guard.h"

namespace ui {

using namespace widgets;
using store::TelBase;

TForm1::TForm1(std::string tableToOpen)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      ImageSortList(QStringLiteral("ImageSortList"), 13, 13),
      ImageListClock(QStringLiteral("ImageListClock"), 16, 21),
      tableToOpen_(std::move(tableToOpen)) {
    Form1 = this;
    CreateWindowFrame();
    CreateControls();
    CreateMainMenu();
    CreateSortPopup();
    CreateWindowPopup();
    CreateComponents();
    ConnectControls();
    SetTabOrder();
    LeaveContextMenusToWindow();
    NameControlsForScreenReaders();
    FitWindowToClient();
    Guarded([this] { FormCreate(this); });
}

// A window that never reached its closing step (the start-up ended the
// program, or a test drops it) still lets go of the store and the registry.
TForm1::~TForm1() {
    delete TelBase;
    TelBase = nullptr;
    delete Reg;
    Reg = nullptr;
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateWindowFrame() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Abonix - Телефонный справочник"));
    setFont(DesignFont());
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Form1Client"));
    setCentralWidget(client_);
    client_->resize(kClientWidth, kClientHeight);
    move(kLeft, kTop);
}

// The window cannot be resized: its size is the menu bar over the client area.
void TForm1::FitWindowToClient() { setFixedSize(client_->width(), MenuBarHeight() + client_->height()); }

// The height the window's layout gives the menu bar: its height for the
// window's width, which can be a pixel more than its size hint.
int TForm1::MenuBarHeight() const { return menuBar()->heightForWidth(client_->width()); }

void TForm1::KeepBevel2AlongTop() { Bevel2->setGeometry(0, 0, client_->width(), Bevel2->height()); }

void TForm1::CreateControls() {
    Bevel1 = new TBevel(client_, QStringLiteral("Bevel1"), TBevel::TBevelShape::bsBox, TBevelCut::bvRaised);
    Bevel1->setGeometry(384, 320, 135, 27);
    pbClock = new TPaintBox(client_, QStringLiteral("pbClock"));
    pbClock->setGeometry(387, 323, 128, 21);
    Bevel2 = new TBevel(client_, QStringLiteral("Bevel2"), TBevel::TBevelShape::bsTopLine, TBevelCut::bvLowered);
    Bevel2->resize(kClientWidth, 9);
    KeepBevel2AlongTop();

    btStart = new TButton(client_, QStringLiteral("btStart"), QStringLiteral("Поиск"));
    btStart->setGeometry(32, 320, 75, 25);
    btStart->setEnabled(false);
    btErase = new TButton(client_, QStringLiteral("btErase"), QStringLiteral("Очистить"));
    btErase->setGeometry(168, 320, 75, 25);
    btErase->setEnabled(false);
    btExit = new TButton(client_, QStringLiteral("btExit"), QStringLiteral("Выход"));
    btExit->setGeometry(296, 320, 75, 25);

    CreateCriteria();

    DBTable = new TStringGrid(client_, QStringLiteral("DBTable"), kColumns, 9);
    DBTable->setGeometry(8, 8, 513, 165);
    DBTable->SetDefaultRowHeight(15);
    const int widths[kColumns] = {65, 170, 155, 50, 65};
    for (int c = 0; c < kColumns; ++c) DBTable->SetColWidths(c, widths[c]);

    CreateSortBox();
    CreateInfoPanel();
}

void TForm1::CreateCriteria() {
    GroupBox1 = new TGroupBox(client_, QStringLiteral("GroupBox1"), QStringLiteral(" Условия поиска "));
    GroupBox1->setGeometry(8, 184, 361, 121);
    auto label = [this](const char* name, const char* caption, int left, int top, int width, int height) {
        auto* l = new TLabel(GroupBox1, QString::fromUtf8(name), QString::fromUtf8(caption));
        l->setGeometry(left, top, width, height);
        return l;
    };
    lbUl = label("lbUl", "Улица", 16, 68, 32, 13);
    lbFIO = label("lbFIO", "Фамилия И.О.", 16, 20, 74, 13);
    lbDom = label("lbDom", "Дом", 240, 68, 23, 13);
    lbKv = label("lbKv", "Кв.", 296, 68, 16, 13);
    lbTel = label("lbTel", "Телефон", 240, 16, 45, 13);

    auto edit = [this](const char* name, int left, int top, int width) {
        auto* e = new TEdit(GroupBox1, QString::fromUtf8(name));
        e->setGeometry(left, top, width, 21);
        return e;
    };
    DBFIO = edit("DBFIO", 16, 36, 209);
    DBTel = edit("DBTel", 240, 36, 105);
    DBDom = edit("DBDom", 240, 84, 49);
    DBKv = edit("DBKv", 296, 84, 49);
    DBUl = new TComboBox(GroupBox1, QStringLiteral("DBUl"), TComboStyle::csDropDown);
    DBUl->setGeometry(16, 84, 209, 21);
}

void TForm1::CreateSortBox() {
    gbSort = new TGroupBox(client_, QStringLiteral("gbSort"), QStringLiteral(" Сортировать по "));
    gbSort->setGeometry(376, 184, 145, 49);
    // Its style becomes an owner-drawn list at start-up.
    cbSort = new TComboBox(gbSort, QStringLiteral("cbSort"), TComboStyle::csDropDown);
    cbSort->setGeometry(8, 22, 129, 21);
    cbSort->SetItemHeight(13);
    for (const char* item : {"телефону", "фамилии", "адресу", "без сортировки"})
        cbSort->addItem(QString::fromUtf8(item));
    cbSort->SetItemIndex(-1);
}

void TForm1::CreateInfoPanel() {
    pInfo = new TPanel(client_, QStringLiteral("pInfo"), TBevelCut::bvRaised, TBevelCut::bvLowered);
    pInfo->setGeometry(376, 240, 145, 65);
    Label1 = new TLabel(pInfo, QStringLiteral("Label1"), QStringLiteral("Телефонных номеров"), false);
    Label1->setGeometry(14, 8, 125, 16);
    lbCZap = new TLabel(pInfo, QStringLiteral("lbCZap"), QStringLiteral("в базе:"));
    lbCZap->setGeometry(17, 24, 36, 13);
    lbFind = new TLabel(pInfo, QStringLiteral("lbFind"), QStringLiteral("найдено: 0"));
    lbFind->setGeometry(16, 40, 54, 13);
    // Short, to fit beside a count of seven digits; the tip says it in full.
    lbReadOnly = new TLabel(pInfo, QStringLiteral("lbReadOnly"), QStringLiteral("(чтение)"));
    lbReadOnly->setGeometry(80, 24, 40, 13);
    lbReadOnly->setToolTip(QStringLiteral("Таблица открыта только для чтения: изменения в неё не записываются"));
    lbReadOnly->setVisible(false);
    // An auto-sized label is as wide as its text in the font in use.
    for (auto* l : {lbCZap, lbFind, lbReadOnly}) l->SetCaption(l->text());
    for (auto* l : {lbUl, lbFIO, lbDom, lbKv, lbTel}) l->SetCaption(l->text());
}

void TForm1::ConnectControls() {
    btStart->OnClick = [this](QObject* s) { btStartClick(s); };
    btErase->OnClick = [this](QObject* s) { btEraseClick(s); };
    btExit->OnClick = [this](QObject* s) { btExitClick(s); };
    for (TEdit* e : {DBFIO, DBTel, DBDom, DBKv}) {
        e->OnChange = [this](QObject* s) { DBTelChange(s); };
        e->OnKeyPress = [this](QObject* s, char& key) { DBFIOKeyPress(s, key); };
    }
    DBUl->OnChange = [this](QObject* s) { DBTelChange(s); };
    DBUl->OnKeyPress = [this](QObject* s, char& key) { DBFIOKeyPress(s, key); };
    // Text the table cannot keep is refused where it is typed or pasted.
    for (QWidget* field : std::initializer_list<QWidget*>{DBFIO, DBTel, DBDom, DBKv, DBUl}) {
        UnholdableEvent refuse = [field](QObject*, char32_t ch) {
            ShowUnholdable(*field, ch);
            return false;
        };
        if (auto* edit = dynamic_cast<TEdit*>(field))
            edit->OnUnholdable = refuse;
        else
            DBUl->OnUnholdable = refuse;
    }
    DBTable->OnDrawCell = [this](QObject* s, int c, int r, TRect rect, GridDrawStates st) {
        DBTableDrawCell(s, c, r, rect, st);
    };
    DBTable->OnMouseDown = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        DBTableMouseDown(s, b, m, x, y);
    };
    DBTable->PopupMenu = pmSort;
    DBTable->OnColumnOrder = [this](int col) { return HeaderOrder(col); };
    cbSort->OnDescribe = [this] { return SortOrderText(AppliedOrder()); };
    cbSort->OnChange = [this](QObject* s) { cbSortChange(s); };
    cbSort->OnDrawItem = [this](QObject* s, int i, TRect rect, OwnerDrawStates st) { cbSortDrawItem(s, i, rect, st); };
    pbClock->OnPaint = [this](QObject* s) { pbClockPaint(s); };
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(Timer1); }); });
    QObject::connect(typedSearch_, &QTimer::timeout, this, [this] { Guarded([this] { RunTypedSearch(); }); });
}

// Tab order among the siblings of each parent: the criteria fields inside
// their group, then the buttons, then the sort box; the grid is passed by.
void TForm1::SetTabOrder() {
    QWidget::setTabOrder(DBFIO, DBTel);
    QWidget::setTabOrder(DBTel, DBUl);
    QWidget::setTabOrder(DBUl, DBDom);
    QWidget::setTabOrder(DBDom, DBKv);
    QWidget::setTabOrder(DBKv, btStart);
    QWidget::setTabOrder(btStart, btErase);
    QWidget::setTabOrder(btErase, btExit);
    QWidget::setTabOrder(btExit, cbSort);
}

// Every control without a pop-up menu of its own leaves a right click to the
// window, which opens pmAll; Qt's edits would show their own menus.
void TForm1::LeaveContextMenusToWindow() {
    for (QWidget* w : client_->findChildren<QWidget*>()) {
        if (w == DBTable || w->parentWidget() == DBTable || w == DBTable->viewport()) continue;
        w->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    pmAll->Popup(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
    event->accept();
}

}  // namespace ui

// TForm1's start-up: what FormCreate does before the window is first shown,
// and the scaling of the window to the screen.
#include <QMenuBar>

#include "file/file.h"
#include "registration/registration_key.h"
#include "store/fields.h"
#include "ui/globals.h"
#include "ui/screen_sizes.h"
#include "ui/table_path.h"
#include "ui/telspr.h"
#include "ui/widgets/screen.h"
#include "ui/widgets/user_dialogs.h"

namespace ui {

using namespace widgets;
using registration::RegistrationKey;
using store::TBase;
using store::TelBase;

// An error at any step ends the sequence there; the window then opens in
// the state reached (the caller reports the error).
void TForm1::FormCreate(QObject*) {
    TelBase = new TBase();
    TelBase->SetLockWaitWatch(&lockWaitCursor_);
    Reg = new platform::Registry();
    ReportRegistryRecovery();
    BaseInfo = registration::RegistrationBlock{};  // every start begins from an empty block, the path empty
    TakeOverOlderKey();
    bool registered = false;
    {
        // Not created here: a first start would delete it at once, and one
        // that ends in the first dialog is to leave nothing behind.
        RegistrationKey key(*Reg, RegistrationKey::Opening::Existing);
        ClearFound();
        PrepareGrid();
        Options = registration::SettingsBlock{};  // nothing restored yet: every byte 0, SaveSettings off
        registered = key.HoldsCurrentVersion();
    }
    if (!registered) {
        // The first start, or a registration of another layout: it goes,
        // the saved settings with it.
        registration::ForgetRegistration(*Reg);
        ShowMessage(QStringLiteral("Зеноб благодарит вас за использование программы Abonix"));
        TakeTableToOpen();
        SelectBase(BaseInfo.BaseFileName().empty(), false);
    } else {
        RegisterTableToOpen();
    }
    CheckBase();
    FoundCount = 0;
    FillClockFace();
    RegistrationKey key(*Reg, RegistrationKey::Opening::Create);
    Scale = ScreenPixelsPerInch() / 96.0;
    if (Scale != 1.0) ScaleWindow();
    SetUpSortBox();
    if (key.HoldsOptions()) RestoreSettings(key);
}

// A settings file that could not be read whole was set aside when it was
// first read; the user hears of it once, before anything else.
void TForm1::ReportRegistryRecovery() {
    if (const auto recovery = registration::TakeRecovery(*Reg))
        ShowMessage(QString::fromStdString(recovery->Message()));
}

// The key of the earlier versions names the table they used; it is read
// once, whatever its path is worth, and deleted.
void TForm1::TakeOverOlderKey() {
    const auto text = registration::TakeOverOlderKey(*Reg);
    if (!text) return;
    // The registry holds text; the block holds the path as the file system
    // names it. A path too long for the block is dropped rather than cut:
    // its first 255 bytes would name another file.
    const std::string path = TablePath(QString::fromStdString(*text));
    if (!BaseInfo.SetBaseFileName(path) || !platform::File::Exists(path)) BaseInfo.SetBaseFileName("");
}

void TForm1::PrepareGrid() {
    DBTable->SetScrollBars(TScrollStyle::ssBoth);
    DBTable->SetRowHeights(0, 17);
    for (int c = 0; c < kColumns; ++c)
        DBTable->SetCellText(c, 0, QString::fromUtf8(store::kColumnCaptions[static_cast<std::size_t>(c)]));
}

void TForm1::FillClockFace() {
    TCanvas& canvas = pbClock->Canvas();
    canvas.Brush.Color = palette().color(QPalette::Button);
    canvas.FillRect({0, 0, pbClock->width(), pbClock->height()});
}

void TForm1::ScaleControls(QWidget* Container, double Factor) {
    for (QObject* child : Container->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isWindow()) continue;
        QRect g = control->geometry();
        g.setHeight(ScaledSize(Factor, g.height()));
        g.setWidth(ScaledSize(Factor, g.width()));
        g.moveTop(ScaledSize(Factor, g.top()));
        g.moveLeft(ScaledSize(Factor, g.left()));
        control->setGeometry(g);
    }
}

void TForm1::ScaleWindow() {
    // 1. The outer size, frame, title and menu bar included. The window
    // system tells its frame once the window exists there; made now, so
    // that the size does not depend on whether a registration's progress
    // window happened to make it already.
    winId();
    const QSize frame = frameGeometry().size() - size();
    const int outerHeight = ScaledSize(Scale, frameGeometry().height());
    const int outerWidth = ScaledSize(Scale, frameGeometry().width());
    const int menuHeight = MenuBarHeight();
    client_->resize(outerWidth - frame.width(), outerHeight - frame.height() - menuHeight);
    FitWindowToClient();

    // 2. Every control; those inside the three containers by the calls on them.
    ScaleControls(client_, Scale);
    ScaleControls(GroupBox1, Scale);
    ScaleControls(pInfo, Scale);
    ScaleControls(gbSort, Scale);
    KeepBevel2AlongTop();

    // 3. The clock face keeps its pictures' size, centred where its box went.
    const int x = pbClock->x() + pbClock->width() / 2 - 64;
    const int y = pbClock->y() + pbClock->height() / 2 - 10;
    pbClock->setGeometry(x, y, 128, 21);
    Bevel1->setGeometry(x - 3, y - 3, 135, 27);

    // 4. The columns; the last takes what is left of the grid's width less 8.
    int sum = 0;
    for (int c = 0; c < 4; ++c) {
        DBTable->SetColWidths(c, ScaledSize(Scale, DBTable->ColWidths(c)));
        sum += DBTable->ColWidths(c);
    }
    DBTable->SetColWidths(4, DBTable->width() - 8 - sum);

    // 5, 6. The rows.
    DBTable->SetDefaultRowHeight(ScaledSize(Scale, 15));
    DBTable->SetRowHeights(0, ScaledSize(Scale, 17));
}

void TForm1::SetUpSortBox() {
    cbSort->resize(cbSort->width(), 21);
    cbSort->SetStyle(TComboStyle::csOwnerDrawFixed);
    cbSort->SetItemHeight(ScaledSize(Scale, cbSort->ItemHeight()));
    cbSort->SetItemIndex(siNone);
    cbSort->Tag = siNone;
}

}  // namespace ui

// The saved settings: restoring them at start-up from the value Option of
// the registration key, which the start-up holds open.
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <optional>
#include <utility>

#include "registration/registration_key.h"
#include "store/base.h"
#include "ui/globals.h"
#include "ui/telspr.h"
#include "ui/widgets/user_dialogs.h"
#include "ui/window_place.h"

namespace ui {

using namespace widgets;

using store::SortDir;

namespace {

// Places this far out are off every screen anyway; keeping them within this
// leaves room for sums with window sizes.
constexpr std::int32_t kFarAway = 1 << 24;

}  // namespace

// A block that is not binary data of 32 bytes, or one whose members hold a
// value out of range, is ignored as a whole.
void TForm1::RestoreSettings(registration::RegistrationKey& key) {
    storedOptionsRead_ = true;
    RestoreSearchAsTyped(key);
    const auto stored = key.ReadOptions();
    if (!stored) {
        ShowMessage(
            QStringLiteral("Сохранённые настройки программы (значение Option в реестре) повреждены "
                           "и не восстановлены: действуют настройки по умолчанию."));
        return;
    }
    Options = *stored;
    PlaceOnScreen(Options.MainLeft(), Options.MainTop());
    mmBase_opt->setChecked(Options.SaveSettings());
    const int index = Options.SortIndex();
    cbSort->SetItemIndex(index);
    cbSort->Tag = index;
    const std::pair<TMenuItem*, TMenuItem*> pairs[] = {
        {mmSort_tel, pmSort_tel}, {mmSort_fio, pmSort_fio}, {mmSort_adr, pmSort_adr}, {mmSort_no, pmSort_no}};
    pairs[index].first->setChecked(true);
    pairs[index].second->setChecked(true);
    SortDir = Options.SavedSortDir();
    if (Options.EditMode()) EditOn();
}

// Settings saved before the mark existed have no value for it: it stays off.
void TForm1::RestoreSearchAsTyped(registration::RegistrationKey& key) {
    if (!key.HoldsSearchAsTyped()) return;
    const std::optional<bool> stored = key.ReadSearchAsTyped();
    if (!stored) {
        ShowMessage(
            QStringLiteral("Сохранённая настройка «Искать при вводе» (значение SearchAsTyped в реестре) повреждена "
                           "и не восстановлена: поиск при вводе выключен."));
        return;
    }
    mmFind_astyped->setChecked(*stored);
}

// The saved place, unless it would leave the title bar off every screen
// (the screens changed since it was saved).
void TForm1::PlaceOnScreen(std::int32_t left, std::int32_t top) {
    left = std::clamp(left, -kFarAway, kFarAway);
    top = std::clamp(top, -kFarAway, kFarAway);
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
    // Before the window is shown the frame is not known yet: the style's
    // title bar stands in for it.
    const int titleHeight = std::max(geometry().top() - frameGeometry().top(),
                                     style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QRect frame(QPoint(left, top), frameGeometry().size());
    move(PlaceOnScreens(frame, titleHeight, screens));
}

}  // namespace ui

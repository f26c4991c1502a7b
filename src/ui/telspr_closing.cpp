// Closing the main window: the four exit commands, the close box, and the
// closing step that every one of them reaches; the settings request.
#include <QCloseEvent>

#include <memory>

#include "registration/registration_key.h"
#include "store/base.h"
#include "ui/globals.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"
#include "ui/widgets/user_dialogs.h"

namespace ui {

using namespace widgets;
using store::SortDir;
using store::TelBase;

void TForm1::btExitClick(QObject*) { close(); }
void TForm1::mmBase_exitClick(QObject* Sender) { btExitClick(Sender); }
void TForm1::pmAll_exitClick(QObject* Sender) { btExitClick(Sender); }
void TForm1::pmSort_exitClick(QObject* Sender) { btExitClick(Sender); }

// Every way of closing comes here; nothing refuses or delays it.
void TForm1::closeEvent(QCloseEvent* event) {
    TCloseAction action = TCloseAction::caHide;
    Guarded([&] { FormClose(this, action); });
    event->accept();
}

// An edit under way is dropped unsaved; edit mode itself counts as on.
void TForm1::FormClose(QObject*, TCloseAction&) {
    Guarded([this] { CloseTable(); });
    delete TelBase;
    TelBase = nullptr;
    // The accessor goes last, also when storing the settings fails.
    const std::unique_ptr<platform::Registry> registry(Reg);
    Reg = nullptr;
    if (!registry) return;  // the start-up failed before it was made

    registration::RegistrationKey key(*registry, registration::RegistrationKey::Opening::Existing);
    if (!key.IsOpen()) {
        // Removed while the program ran: there is nowhere to store them.
        if (Options.SaveSettings())
            ShowMessage(QStringLiteral("Настройки не сохранены: раздел реестра ") +
                        QString::fromStdString(registration::ShownRegistrationKey()) +
                        QStringLiteral(" удалён другой программой."));
        return;
    }
    Options.SetMainTop(y());
    Options.SetMainLeft(x());
    // A start-up that failed before the sort box was set up left no index.
    const int sortIndex = cbSort->currentIndex();
    Options.SetSortIndex(static_cast<std::uint8_t>(sortIndex >= siTel && sortIndex <= siNone ? sortIndex : siNone));
    Options.SetSavedSortDir(SortDir);
    Options.SetEditMode(mmEdit_edit->isVisible());
    if (Options.SaveSettings()) {
        key.WriteOptions(Options);
        key.WriteSearchAsTyped(SearchAsTyped());
    } else if (storedOptionsRead_) {
        key.RemoveOptions();
        key.RemoveSearchAsTyped();
    }
}

void TForm1::mmBase_optClick(QObject*) {
    Options.SetSaveSettings(!Options.SaveSettings());
    mmBase_opt->setChecked(Options.SaveSettings());
}

}  // namespace ui

// Closing the main window: the four exit commands, the close box, and the
// closing step that every one of them reaches; the settings request.
#include <QCloseEvent>

#include "ui/registration_key.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"

namespace ui {

void TForm1::btExitClick(QObject*) { close(); }
void TForm1::mmBase_exitClick(QObject* Sender) { btExitClick(Sender); }
void TForm1::pmAll_exitClick(QObject* Sender) { btExitClick(Sender); }
void TForm1::pmSort_exitClick(QObject* Sender) { btExitClick(Sender); }

// Every way of closing comes here; nothing refuses or delays it.
void TForm1::closeEvent(QCloseEvent* event) {
    TCloseAction action = TCloseAction::caHide;
    widgets::Guarded([&] { FormClose(this, action); });
    event->accept();
}

void TForm1::FormClose(QObject*, TCloseAction&) {
    delete TelBase;
    TelBase = nullptr;
    // The settings are stored or removed here.
    delete Reg;
    Reg = nullptr;
}

void TForm1::mmBase_optClick(QObject*) {}

}  // namespace ui

#include "ui/widgets/user_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include <memory>

#include "ui/widgets/application.h"
#include "ui/widgets/file_dialog_record.h"
#include "ui/widgets/timers_held.h"

namespace widgets {

namespace {

// The handler goes on after a dialog, often into a long reading that lets
// no event through. Where no compositor keeps each window's picture, the
// dialog and its popups (the file name's completion list) would stay drawn
// over the window until the handler ends: so they are deleted, the window
// system's news of their going is taken in, and what they covered is
// painted, before the handler goes on. No timer and no input runs meanwhile.
void RepaintWhatTheDialogCovered() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const TimersHeld timersHeld;
    ProcessWindowSystemEvents();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->repaint();
}

class QtDialogProvider : public DialogProvider {
public:
    void Message(const QString& caption, const QString& text) override {
        {
            QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
            box.exec();
        }
        RepaintWhatTheDialogCovered();
    }

    std::optional<QString> OpenFile(const OpenFileRequest& request) override {
        const QString start = request.FileName.isEmpty() ? request.InitialDir : request.FileName;
        FileDialogRecord record;  // before the dialog, which reads Qt's record as it opens
        auto dialog =
            std::make_unique<QFileDialog>(QApplication::activeWindow(), request.Title, start, QtFilter(request.Filter));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        QString ext = request.DefaultExt;
        ext.remove(QStringLiteral("*")).remove(QLatin1Char('.'));
        dialog->setDefaultSuffix(ext);
        if (!request.FileName.isEmpty()) dialog->selectFile(request.FileName);
        std::optional<QString> chosen;
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            chosen = dialog->selectedFiles().first();
            dialog.reset();
        } else {
            record.DestroyCancelled(std::move(dialog));
        }
        RepaintWhatTheDialogCovered();
        return chosen;
    }
};

DialogProvider* current = nullptr;

}  // namespace

DialogProvider& UserDialogs() {
    static QtDialogProvider qtDialogs;
    return current ? *current : qtDialogs;
}

void SetUserDialogs(DialogProvider* dialogs) { current = dialogs; }

void ShowMessage(const QString& text) { UserDialogs().Message(ApplicationTitle(), text); }

QString QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

bool TOpenDialog::Execute() {
    const auto chosen = UserDialogs().OpenFile({Title, Filter, DefaultExt, FileName, InitialDir});
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

}  // namespace widgets

#include "ui/widgets/user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include <memory>

#include "ui/widgets/application.h"
#include "ui/widgets/file_dialog_record.h"

namespace widgets {

namespace {

class TQtUserDialogs : public TUserDialogs {
public:
    void Message(const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

    std::optional<QString> OpenFile(const TOpenFileRequest& request) override {
        const QString start = request.FileName.isEmpty() ? request.InitialDir : request.FileName;
        TFileDialogRecord record;  // before the dialog, which reads Qt's record as it opens
        auto dialog =
            std::make_unique<QFileDialog>(QApplication::activeWindow(), request.Title, start, QtFilter(request.Filter));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        QString ext = request.DefaultExt;
        ext.remove(QStringLiteral("*")).remove(QLatin1Char('.'));
        dialog->setDefaultSuffix(ext);
        if (!request.FileName.isEmpty()) dialog->selectFile(request.FileName);
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            return dialog->selectedFiles().first();
        record.DestroyCancelled(std::move(dialog));
        return std::nullopt;
    }
};

TUserDialogs* current = nullptr;

}  // namespace

TUserDialogs& UserDialogs() {
    static TQtUserDialogs qtDialogs;
    return current ? *current : qtDialogs;
}

void SetUserDialogs(TUserDialogs* dialogs) { current = dialogs; }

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

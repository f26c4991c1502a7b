#include "ui/widgets/application.h"

#include <stdexcept>

#include "ui/widgets/user_dialogs.h"

namespace widgets {

namespace {

QString& Title() {
    static QString title;
    return title;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
        return true;
    }
}

QString ApplicationTitle() { return Title(); }

void SetApplicationTitle(const QString& title) {
    Title() = title;
    // The application's name, not its display name: Qt would add the display
    // name to every window's caption, and the captions must stay as they are.
    QCoreApplication::setApplicationName(title);
}

void ReportCurrentException() {
    QString message;
    try {
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Неизвестная ошибка");
    }
    try {
        ShowMessage(message);
    } catch (...) {
        // Nothing more can be told when even the box fails.
    }
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ReportCurrentException();
    }
}

}  // namespace widgets

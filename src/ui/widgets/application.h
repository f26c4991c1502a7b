// The application object: its title, which captions every message box, and
// the one place where an exception that escapes a handler is caught. The
// error's message is shown in a box captioned with the title, the rest of
// the handler is skipped, and the program goes on.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace widgets {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // Events are delivered here; whatever a handler throws stops here.
    bool notify(QObject* receiver, QEvent* event) override;
};

// The silent exception: it ends a handler like any error, and nothing is
// shown for it.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Операция прервана"; }
};

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// Shows the message of the exception being handled, as the default error
// report does. Called only inside a catch block.
void ReportCurrentException();

// Runs a handler; an exception escaping it is reported and goes no further.
// Every signal that reaches a handler of the program comes through here.
void Guarded(const std::function<void()>& handler);

}  // namespace widgets

// The program's plain message boxes and its file-open dialog go through one
// small interface, so that tests answer them instead of a person. The real
// one shows Qt dialogs.
#pragma once

#include <QString>

#include <optional>

namespace widgets {

struct OpenFileRequest {
    QString Title;
    QString Filter;  // "label|pattern" pairs, joined by '|'
    QString DefaultExt;
    QString FileName;    // the name chosen last, or empty
    QString InitialDir;  // where the dialog opens while FileName is empty
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // A box with the text and one OK button; returns when it is closed.
    virtual void Message(const QString& caption, const QString& text) = 0;
    // The chosen file's name, or nothing when the user cancelled.
    virtual std::optional<QString> OpenFile(const OpenFileRequest& request) = 0;
};

// The dialogs in use; Qt's own unless a test put others in their place.
DialogProvider& UserDialogs();
// Null puts Qt's own back.
void SetUserDialogs(DialogProvider* dialogs);

// A plain message box captioned with the application's title.
void ShowMessage(const QString& text);

// The Qt filter text of "label|pattern|label|pattern...".
QString QtFilter(const QString& filter);

// The file-open dialog component: it keeps the name chosen last from one
// showing to the next.
class TOpenDialog {
public:
    QString Title;
    QString Filter;
    QString DefaultExt;
    QString FileName;
    QString InitialDir;

    // True when the user chose a file, which FileName then holds.
    bool Execute();
};

}  // namespace widgets

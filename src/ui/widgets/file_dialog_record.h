// Qt's file dialog records its history, its last folder and its view among
// the user's settings for every Qt program when it is destroyed, whatever
// the user did there. A cancelled dialog is to leave nothing behind: it is
// destroyed through DestroyCancelled, which keeps that record from lasting.
// On Linux the record is sent to a scratch folder that is removed. On
// Windows Qt keeps it in the registry (HKEY_CURRENT_USER\Software\QtProject)
// and creates that key by merely reading it as a dialog opens, so what the
// registry held is noted before the dialog exists and put back afterwards.
#pragma once

#include <memory>

class QFileDialog;

namespace widgets {

class FileDialogRecord {
public:
    // Before the dialog is made.
    FileDialogRecord();
    ~FileDialogRecord();
    FileDialogRecord(const FileDialogRecord&) = delete;
    FileDialogRecord& operator=(const FileDialogRecord&) = delete;

    void DestroyCancelled(std::unique_ptr<QFileDialog> dialog);

private:
    struct KeptDialogState;
    std::unique_ptr<KeptDialogState> kept_;
};

}  // namespace widgets

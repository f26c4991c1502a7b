/*
 * Lets a cancelled dialog write its record to a temporary folder by moving Qt's user settings path
 * for the time of its destruction.
 */
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ui/widgets/file_dialog_record.h"

namespace widgets {

namespace {

void SetUserSettingsPath(const QString& path) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
}

}  // namespace

struct FileDialogRecord::KeptDialogState {};

FileDialogRecord::FileDialogRecord() = default;
FileDialogRecord::~FileDialogRecord() = default;

void FileDialogRecord::DestroyCancelled(std::unique_ptr<QFileDialog> dialog) {
    const QTemporaryDir scratch;
    if (scratch.isValid()) SetUserSettingsPath(scratch.path());
    dialog.reset();
    // The path is process-wide, so later settings would go to the removed folder without this.
    if (scratch.isValid()) SetUserSettingsPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

}  // namespace widgets

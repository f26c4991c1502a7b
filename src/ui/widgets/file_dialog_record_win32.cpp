/*
 * Takes a copy of the dialog's settings group from the registry at construction and puts it back
 * once a cancelled dialog is destroyed. The object therefore has to exist before the dialog does.
 */
#include <windows.h>

#include <QFileDialog>
#include <QSettings>
#include <QStringList>
#include <QVariantMap>

#include "ui/widgets/file_dialog_record.h"

namespace widgets {

namespace {

const wchar_t* const kQtKey = L"Software\\QtProject";
const QString kOrganization = QStringLiteral("QtProject");
const QString kDialogGroup = QStringLiteral("FileDialog");

bool QtKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kQtKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

// What the registry held before the dialog was made.
struct FileDialogRecord::KeptDialogState {
    bool qtKeyExisted = false;
    QVariantMap values;
};

FileDialogRecord::FileDialogRecord() : kept_(std::make_unique<KeptDialogState>()) {
    kept_->qtKeyExisted = QtKeyExists();
    // Opening QSettings here could create the very key whose absence was just noted.
    if (!kept_->qtKeyExisted) return;
    QSettings settings(QSettings::UserScope, kOrganization);
    settings.beginGroup(kDialogGroup);
    for (const QString& name : settings.allKeys()) kept_->values.insert(name, settings.value(name));
}

FileDialogRecord::~FileDialogRecord() = default;

void FileDialogRecord::DestroyCancelled(std::unique_ptr<QFileDialog> dialog) {
    // The dialog writes its record as it is destroyed, so this comes before any restoring.
    dialog.reset();
    if (!kept_->qtKeyExisted) {
        // No Qt program had kept anything: the key goes as it came.
        RegDeleteTreeW(HKEY_CURRENT_USER, kQtKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kQtKey);
        return;
    }
    QSettings settings(QSettings::UserScope, kOrganization);
    // Clearing the group first drops names the dialog added, which writing the old values back
    // would leave.
    settings.remove(kDialogGroup);
    settings.beginGroup(kDialogGroup);
    for (auto it = kept_->values.cbegin(); it != kept_->values.cend(); ++it) settings.setValue(it.key(), it.value());
    settings.endGroup();
    settings.sync();
}

}  // namespace widgets

#include "ui/table_place.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ui {

QString FirstTablePlace(const QString& appDir, const QString& buildProgramDir, const QString& demoDir) {
    const QString here = QFileInfo(appDir).canonicalFilePath();
    const QString demo = demoDir + QStringLiteral("/phonebook.dbf");
    if (!here.isEmpty() && here == QFileInfo(buildProgramDir).canonicalFilePath() && QFileInfo(demo).isFile())
        return demo;
    return QDir::homePath();
}

QString FirstTablePlace() {
    return FirstTablePlace(QCoreApplication::applicationDirPath(), QStringLiteral(ABONIX_BUILD_PROGRAM_DIR),
                           QStringLiteral(ABONIX_BUILD_DEMO_DIR));
}

// A table that is gone still names the folder the user keeps tables in;
// only without that folder is the first place offered.
TablePlace DialogPlace(const QString& tableInUse, const QString& firstPlace) {
    if (tableInUse.isEmpty()) return {firstPlace, QString()};
    const QFileInfo table(tableInUse);
    const QFileInfo folder(table.absolutePath());
    if (!folder.isDir()) return {firstPlace, QString()};
    const QString dir = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!table.isFile()) return {dir, QString()};
    return {dir, QDir::toNativeSeparators(table.absoluteFilePath())};
}

TablePlace DialogPlace(const QString& tableInUse) { return DialogPlace(tableInUse, FirstTablePlace()); }

}  // namespace ui

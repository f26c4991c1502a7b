#include "ui/table_place.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ui {

// A build tree is known by CMake's cache at its top: an installed program
// has none beside it, whatever folders lie around it.
QString FirstTablePlace(const QString& appDir, const QString& buildTreeFromApp, const QString& demoFromApp) {
    const QDir here(appDir);
    const bool inBuildTree = QFileInfo(here.filePath(buildTreeFromApp + QStringLiteral("/CMakeCache.txt"))).isFile();
    const QFileInfo demo(here.filePath(demoFromApp));
    if (inBuildTree && demo.isFile()) return QDir::cleanPath(demo.absoluteFilePath());
    return QDir::homePath();
}

QString FirstTablePlace() {
    return FirstTablePlace(QCoreApplication::applicationDirPath(), QStringLiteral(ABONIX_BUILD_TREE_FROM_PROGRAM),
                           QStringLiteral(ABONIX_DEMO_FROM_PROGRAM));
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

/*
 * Picks the folder offered first: the demo folder when the program runs from its build folder,
 * otherwise the home folder.
 */
#include "ui/table_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ui {

QString FirstTableFolder(const QString& appDir, const QString& buildProgramDir, const QString& demoDir) {
    const QString here = QFileInfo(appDir).canonicalFilePath();
    // A path that doesn't exist has an empty canonical form, and two empty ones would match.
    if (!here.isEmpty() && here == QFileInfo(buildProgramDir).canonicalFilePath() && QFileInfo(demoDir).isDir())
        return demoDir;
    return QDir::homePath();
}

QString FirstTableFolder() {
    return FirstTableFolder(QCoreApplication::applicationDirPath(), QStringLiteral(ABONIX_BUILD_PROGRAM_DIR),
                            QStringLiteral(ABONIX_BUILD_DEMO_DIR));
}

}  // namespace ui

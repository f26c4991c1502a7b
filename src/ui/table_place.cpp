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

}  // namespace ui

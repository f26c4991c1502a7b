/*
 * Converts table paths between QString and UTF-8, using the system's separators both ways.
 */
#include "ui/table_path.h"

#include <QDir>

namespace ui {

std::string TablePath(const QString& name) { return QDir::toNativeSeparators(name).toStdString(); }

QString TablePathText(const std::string& path) { return QDir::toNativeSeparators(QString::fromStdString(path)); }

}  // namespace ui

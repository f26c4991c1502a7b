// A table's path between Qt and the rest of the program. The file layer
// takes UTF-8 on every system (it widens it for Windows), and the
// registration keeps the path as the system writes it: with backslashes on
// Windows, where Explorer, the older registry key and every other program
// write them so. A path written the other way, as an older key may hold it,
// is read all the same.
#pragma once

#include <QString>

#include <string>

namespace ui {

// For the file layer and the registration.
std::string TablePath(const QString& name);
// For the user and for Qt.
QString TablePathText(const std::string& path);

}  // namespace ui

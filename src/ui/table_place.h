// Where the file dialog first looks for a table: at the demo phone book,
// chosen in its folder, when the program runs from its build tree, so that
// a newcomer can pick it at once; the home folder anywhere else.
#pragma once

#include <QString>

namespace ui {

QString FirstTablePlace();
// The same choice for a program in appDir, given the build tree's folders.
QString FirstTablePlace(const QString& appDir, const QString& buildProgramDir, const QString& demoDir);

}  // namespace ui

// Where the file dialog first looks for a table. With a table in use, at
// that table, chosen in its folder, so that Enter out of habit keeps it
// rather than switching tables. With none yet: at the demo phone book,
// chosen in its folder, when the program runs from its build tree, so that
// a newcomer can pick it at once; the home folder anywhere else. The build
// tree and its demo are found from the program's own folder, so that the
// program holds no build folder and runs from wherever the tree is moved.
#pragma once

#include <QString>

namespace ui {

QString FirstTablePlace();
// The same choice for a program in appDir, given the build tree's top and
// the demo table as paths relative to appDir.
QString FirstTablePlace(const QString& appDir, const QString& buildTreeFromApp, const QString& demoFromApp);

// What the dialog is given: the folder it opens at while no name is chosen,
// and the name chosen in it.
struct TablePlace {
    QString initialDir;
    QString fileName;
};

// For the table in use (as the system writes its path; empty: none yet).
TablePlace DialogPlace(const QString& tableInUse);
// The same, with the place to offer when there is no table to open at.
TablePlace DialogPlace(const QString& tableInUse, const QString& firstPlace);

}  // namespace ui

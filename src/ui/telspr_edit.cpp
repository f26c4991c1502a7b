// Edit mode: changing, adding and deleting entries of the table.
#include "ui/telspr.h"

namespace ui {

void TForm1::mmEdit_onClick(QObject*) {}
void TForm1::mmEdit_offClick(QObject*) {}
void TForm1::mmEdit_editClick(QObject*) {}
void TForm1::mmEdit_delClick(QObject*) {}
void TForm1::mmEdit_insClick(QObject*) {}
void TForm1::mmEdit_saveClick(QObject*) {}
void TForm1::mmEdit_undoClick(QObject*) {}

}  // namespace ui

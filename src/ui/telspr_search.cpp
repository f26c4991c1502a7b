// The search panel: the criteria fields, the Search and Clear buttons and
// the Find menu.
#include "ui/telspr.h"

namespace ui {

void TForm1::DBTelChange(QObject*) {}
void TForm1::DBFIOKeyPress(QObject*, char&) {}
void TForm1::btStartClick(QObject*) {}
void TForm1::btEraseClick(QObject*) {}
void TForm1::mmFind_startClick(QObject* Sender) { btStartClick(Sender); }
void TForm1::mmFind_startextClick(QObject*) {}
void TForm1::pmAll_findClick(QObject* Sender) { btStartClick(Sender); }

}  // namespace ui

// The clock face: its paint handler and its timer.
#include "ui/telspr.h"

namespace ui {

void TForm1::pbClockPaint(QObject*) {}
void TForm1::Timer1Timer(QObject*) {}

}  // namespace ui

// The About window, opened from the Info menu.
#include "ui/telspr.h"

namespace ui {

void TForm1::mmInfo_autorClick(QObject*) {}

}  // namespace ui

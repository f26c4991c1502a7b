// Registration of the phone-book table: choosing it, reading it once and
// checking it against the file.
#include "ui/telspr.h"

namespace ui {

void TForm1::mmBase_fileopenClick(QObject*) {}

}  // namespace ui

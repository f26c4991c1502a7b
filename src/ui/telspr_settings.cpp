// The saved settings: restoring them at start-up.
#include "ui/options.h"
#include "ui/telspr.h"

namespace ui {

TOptions Options;

void TForm1::RestoreSettings() {}

}  // namespace ui

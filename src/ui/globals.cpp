#include "ui/globals.h"

namespace ui {

TForm1* Form1 = nullptr;
platform::Registry* Reg = nullptr;
TBaseInfo BaseInfo;
TOptions Options;

}  // namespace ui

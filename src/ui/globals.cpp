#include "ui/globals.h"

namespace ui {

TForm1* Form1 = nullptr;
platform::Registry* Reg = nullptr;
registration::TBaseInfo BaseInfo;
registration::TOptions Options;

}  // namespace ui

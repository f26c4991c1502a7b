/*
 * Defines the window program's shared objects; both pointers start out null.
 */
#include "ui/globals.h"

namespace ui {

TForm1* Form1 = nullptr;
platform::Registry* Reg = nullptr;
registration::RegistrationBlock BaseInfo;
registration::SettingsBlock Options;

}  // namespace ui

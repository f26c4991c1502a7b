// The window program's globals, one of each for the whole run: the main
// window, the registry accessor, the registration of the table in use and
// the saved settings. The store keeps its own (TelBase and SortDir, in
// store/base.h) and each auxiliary window its own (Form2, Form3, in dialogs/),
// since those libraries sit below this one.
#pragma once

#include "registration/base_info.h"
#include "registration/options.h"
#include "registry/registry.h"

namespace ui {

class TForm1;

// The program's one main window while it exists.
extern TForm1* Form1;

// The program's one registry accessor, from start-up to closing. The
// registration's values are read and written through the registration key
// (registration/registration_key.h).
extern platform::Registry* Reg;

// The program's one registration block; all zero before start-up.
extern registration::RegistrationBlock BaseInfo;

// The program's one settings block; all zero before anything is restored.
extern registration::SettingsBlock Options;

}  // namespace ui

// What the window keeps of its registration from start-up to closing, one
// copy each: the registry accessor, the registration block and the settings
// block. Their registry values are read and written through the
// registration key (registration/registration_key.h).
#pragma once

#include "platform/registry.h"
#include "registration/base_info.h"
#include "registration/options.h"

namespace ui {

// Made by the start-up, freed by the closing as its last step.
extern platform::Registry* Reg;
// All zero before start-up.
extern registration::TBaseInfo BaseInfo;
// All zero before anything is restored.
extern registration::TOptions Options;

}  // namespace ui

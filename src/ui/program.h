// The application's settings before the main window is created: its title,
// its look, its font and its icon.
#pragma once

namespace ui {

void SetUpApplication();

}  // namespace ui

// The application's settings before the main window is created: its title,
// its look, its font and its icon.
#pragma once

namespace ui {

// Before the application object exists: the window scales itself to the
// screen's pixels per inch, so Qt must not scale it on top of that.
void PrepareApplication();

void SetUpApplication();

}  // namespace ui

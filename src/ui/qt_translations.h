// Qt's own texts in the program's language: the file dialog's buttons and
// labels, the fields' context menus, the buttons Qt puts in message boxes.
#pragma once

namespace ui {

// Installs Qt's Russian catalogue from the place Qt's installation keeps
// its translations, whatever the user's locale, since every text of the
// program itself is Russian. Call it once the application object exists and
// before any window is made. Returns false, and leaves Qt's English, where
// the catalogue is not installed.
bool LoadQtTranslations();

}  // namespace ui

// What the tests of edit mode, saved settings and the About window share:
// runs of the program one after the other on the same registry, what the
// registry holds between them, and listing entries as a search does.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "registration/base_info.h"
#include "ui/dialogs/about.h"
#include "ui_support.h"

namespace uitest {

// The bytes of a binary value of the registration key, read as another
// program would; nothing when the key or the value is missing.
std::optional<std::string> StoredBinary(const char* name);
void StoreBinary(const char* name, const std::string& bytes);
void StoreString(const char* name, const std::string& utf8);
// The registration as IDBase holds it now.
registration::RegistrationBlock StoredRegistration();

class SessionTest : public FormTest {
protected:
    // A process runs the program once: its settings block begins all zero.
    void SetUp() override;
    // Closes the window as the user would and starts the program again, as a
    // new run: the settings block begins all zero.
    void Restart();
    // Starts a new run after the window was closed (or never shown).
    void StartAgain();
    // Searches for entries whose surname begins with the text (UTF-8), as
    // the Search button does.
    void SearchFio(const char* utf8);
    // Runs `inside` while the About window is open, then presses its OK button.
    void WithAboutOpen(const std::function<void(dialogs::TForm2& about)>& inside);
};

}  // namespace uitest

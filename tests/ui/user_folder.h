// A folder and a registry of the test's own: the tables it writes go into
// the folder, and the program's registration goes into a registry that no
// other test and no real user shares. On Linux that registry is a file in
// the folder (XDG_CONFIG_HOME points into it); on Windows it is a fresh key
// of HKEY_CURRENT_USER that stands in for the whole of HKEY_CURRENT_USER
// while the folder lives, so that the program's own key, Qt's settings and
// anything else written there land in it.
#pragma once

#include <memory>
#include <string>

#include "testkit/temp_dir.h"

namespace uitest {

class UserFolder {
public:
    UserFolder();
    ~UserFolder();
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

    // A file in the folder, named as the system names it (and so as the
    // program keeps and shows it): with backslashes on Windows.
    std::string Table(const std::string& name) const;

    // Empties the registry, as a new user's is before the program's first start.
    void ClearRegistry();
    // Everything the registry holds, keys, values and their types, as one
    // text: equal texts mean nothing was written in between.
    std::string RegistryContents() const;

private:
    struct UserRegistry;
    testkit::TempDir dir_;
    std::unique_ptr<UserRegistry> registry_;
};

}  // namespace uitest

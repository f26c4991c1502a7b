// Key paths as the program writes them: names joined by backslashes. A path
// that begins with a backslash starts at the root of the current user's
// registry; any other is relative to the open key.
#pragma once

#include <string>
#include <string_view>

#include "registry/internal/reg_tree.h"

namespace platform::reg {

// The names of `path` relative to `openKey` (nullptr: none is open), from
// the root. Empty names, as of a doubled or trailing backslash, are skipped.
KeyPath ResolveKeyPath(std::string_view path, const KeyPath* openKey);

// "\SOFTWARE\Norvik\Abonix"; "\" for the root.
std::string ShowKeyPath(const KeyPath& path);

}  // namespace platform::reg

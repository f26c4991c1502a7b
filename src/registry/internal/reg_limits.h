// The Windows registry's limits, kept by both backends and by the file
// reader, so that no key the program makes or reads is one that Windows
// would refuse, and no file, however deep, can make the program recurse
// without end. Lengths count UTF-16 units, as Windows counts them.
#pragma once

#include <cstddef>
#include <string>

#include "registry/internal/reg_tree.h"

namespace platform::reg {

inline constexpr std::size_t kMaxKeyDepth = 512;  // keys below HKEY_CURRENT_USER
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;

// Raise RegistryError when the path or name is beyond the limits. The
// names must be valid UTF-8.
void CheckKeyPathLimits(const KeyPath& path);
void CheckValueNameLimit(const std::string& name);

}  // namespace platform::reg

// Where the program keeps its registration and settings: one key under the
// current user's root, opened for each operation that needs it and closed
// at its end, and the one registry accessor that reaches it.
#pragma once

#include "registry/registry.h"

namespace ui {

inline constexpr const char* kRegistrationKey = "\\SOFTWARE\\Norvik\\Abonix";
inline constexpr const char* kRegistrationVersion = "2.0.0.0";
// The key of the program's earlier versions, read once and deleted.
inline constexpr const char* kOlderKey = "\\Software\\Norvik\\Телефонный справочник";
inline constexpr const char* kOlderKeyTableValue = "Имя базы данных";

inline constexpr const char* kValueVersion = "Version";
inline constexpr const char* kValueIDBase = "IDBase";
inline constexpr const char* kValueStreet = "Street";
inline constexpr const char* kValueOption = "Option";

// The program's one registry accessor, from start-up to closing.
extern platform::Registry* Reg;

}  // namespace ui

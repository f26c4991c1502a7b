// Where the program keeps its registration and settings: one key under the
// current user's root, opened for each operation that needs it and closed
// at its end (the accessor that reaches it, Reg, is in ui/globals.h).
#pragma once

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

}  // namespace ui

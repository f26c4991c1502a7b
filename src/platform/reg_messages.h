// The texts of the registry errors, shared by both backends so that the
// program says the same on every system.
#pragma once

#include <cstddef>
#include <string>

#include "platform/registry_error.h"
#include "platform/reg_tree.h"

namespace platform::reg {

RegistryError NoKeyOpen(const std::string& action, const std::string& value);
RegistryError KeyGone(const std::string& action, const std::string& value, const KeyPath& key);
RegistryError NotAString(const std::string& value);
RegistryError NotBinary(const std::string& value);
RegistryError TooLong(const std::string& value, std::size_t length, std::size_t room);
RegistryError NotUtf8(const std::string& what);
RegistryError BadName(const std::string& name);
RegistryError RootNotDeletable();
// A failure the system reported by its error code (errno or GetLastError).
RegistryError SystemFailure(const std::string& action, const std::string& subject, int code);

// Verbs for `action`, as in "Нельзя записать значение ...".
inline const std::string kWrite = "записать";
inline const std::string kDelete = "удалить";
inline const std::string kRead = "прочитать";

}  // namespace platform::reg

// The texts of the registry errors, shared by both backends so that the
// program says the same on every system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "registry/internal/reg_tree.h"
#include "registry/registry_error.h"

namespace platform::reg {

RegistryError NoKeyOpen(const std::string& action, const std::string& value);
RegistryError KeyGone(const std::string& action, const std::string& value, const KeyPath& key);
RegistryError NotAString(const std::string& value);
RegistryError NotBinary(const std::string& value);
RegistryError TooLong(const std::string& value, std::size_t length, std::size_t room);
RegistryError NotUtf8(const std::string& what);
RegistryError BadName(const std::string& name);
RegistryError RootNotDeletable();
RegistryError KeyTooDeep(std::size_t levels);
// `whose` is "раздела" or "значения".
RegistryError NameTooLong(const std::string& whose, const std::string& name, std::size_t limit);

// "text" in double quotes.
std::string InQuotes(std::string_view text);

// The beginning of a long name or path, for a message that must stay short.
std::string Shortened(const std::string& text);
// A failure the system reported by its error code (errno or GetLastError).
RegistryError SystemFailure(const std::string& action, const std::string& subject, int code);

// Verbs for `action`, as in "Нельзя записать значение ...".
inline const std::string kWrite = "записать";
inline const std::string kDelete = "удалить";
inline const std::string kRead = "прочитать";

}  // namespace platform::reg

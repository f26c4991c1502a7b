/*
 * Words the registry's errors in Russian. Each function returns a RegistryError instead of
 * throwing it, which leaves the throw to the caller. Value names and key paths are quoted here,
 * while an action is an infinitive set into the sentence as it stands.
 */
#include "platform/reg_messages.h"

#include "platform/io_error.h"
#include "platform/reg_path.h"

namespace platform::reg {

namespace {
std::string Quoted(const std::string& name) { return "\"" + name + "\""; }
}  // namespace

RegistryError NoKeyOpen(const std::string& action, const std::string& value) {
    return RegistryError("Нельзя " + action + " значение реестра " + Quoted(value) +
                         ": раздел реестра не открыт");
}

RegistryError KeyGone(const std::string& action, const std::string& value, const KeyPath& key) {
    return RegistryError("Нельзя " + action + " значение реестра " + Quoted(value) +
                         ": раздела реестра " + Quoted(ShowKeyPath(key)) + " больше нет");
}

RegistryError NotAString(const std::string& value) {
    return RegistryError("Значение реестра " + Quoted(value) +
                         " имеет другой тип: ожидалась строка");
}

RegistryError NotBinary(const std::string& value) {
    return RegistryError("Значение реестра " + Quoted(value) +
                         " имеет другой тип: ожидались двоичные данные");
}

// Both numbers are bytes, so a Cyrillic letter in UTF-8 counts as two.
RegistryError TooLong(const std::string& value, std::size_t length, std::size_t room) {
    return RegistryError("Значение реестра " + Quoted(value) + " длиной " +
                         std::to_string(length) + " байт не помещается в буфер на " +
                         std::to_string(room) + " байт");
}

// The text in what opens the sentence unquoted, so it has to be a phrase that fits there.
RegistryError NotUtf8(const std::string& what) {
    return RegistryError(what + " для реестра не в кодировке UTF-8");
}

RegistryError BadName(const std::string& name) {
    return RegistryError("Недопустимое имя в реестре: " + Quoted(name) +
                         " (управляющие символы не допускаются)");
}

RegistryError RootNotDeletable() {
    return RegistryError("Корневой раздел реестра удалить нельзя");
}

// The subject arrives already quoted if it needs quotes. On a recent glibc in the C locale, code
// 13 ends the message with "13 (EACCES): Permission denied".
RegistryError SystemFailure(const std::string& action, const std::string& subject, int code) {
    return RegistryError("Ошибка реестра: не удалось " + action + " " + subject + ": " +
                         IoError::Describe(code));
}

}  // namespace platform::reg

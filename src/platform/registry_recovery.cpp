/*
 * Builds the Russian notice that names the unreadable settings file, the line, the reason and its
 * new name.
 */
#include "platform/registry.h"

namespace platform {

std::string RegistryRecovery::Message() const {
    return "Файл настроек \"" + file + "\" не удалось прочитать (строка " + std::to_string(line) +
           ": " + reason + "). Он сохранён под именем \"" + movedTo +
           "\", а настройки начаты заново.";
}

}  // namespace platform

#include "registry/registry.h"

namespace platform {

std::string RegistryRecovery::Message() const {
    if (restKept) {
        const std::string more =
            problemLines > 1 ? "; всего строк, прочитанных не так, как они написаны: " + std::to_string(problemLines) : "";
        return "Файл настроек \"" + file + "\" прочитан не весь (строка " + std::to_string(line) + ": " + reason +
               more + "). Он сохранён под именем \"" + movedTo + "\", а прочитанные настройки оставлены.";
    }
    return "Файл настроек \"" + file + "\" не удалось прочитать (строка " + std::to_string(line) +
           ": " + reason + "). Он сохранён под именем \"" + movedTo +
           "\", а настройки начаты заново.";
}

}  // namespace platform

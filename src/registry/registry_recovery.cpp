/*
 * Builds the user's sentence about a recovered settings file, in one form when the readable
 * settings were kept and another when everything starts afresh.
 */
#include "registry/registry.h"

namespace platform {

std::string RegistryRecovery::Message() const {
    if (restKept) {
        const std::string more =
            problemLines > 1 ? "; всего строк, прочитанных не так, как они написаны: " + std::to_string(problemLines)
                             : "";
        return "Файл настроек \"" + file + "\" прочитан не весь (строка " + std::to_string(line) + ": " + reason +
               more + "). Он сохранён под именем \"" + movedTo + "\", а прочитанные настройки оставлены.";
    }
    const std::string where = line > 0 ? "строка " + std::to_string(line) + ": " : "";
    return "Файл настроек \"" + file + "\" не удалось прочитать (" + where + reason + "). Он сохранён под именем \"" +
           movedTo + "\", а настройки начаты заново.";
}

}  // namespace platform

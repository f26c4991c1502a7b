/*
 * Renames through std::filesystem, which throws on failure, so false is never returned.
 */
#include <filesystem>

#include "rename_over.h"

namespace uitest {

bool RenameOver(const std::string& from, const std::string& to) {
    std::filesystem::rename(from, to);
    return true;
}

}  // namespace uitest

/*
 * Splits a written key path into its names from the root and joins such names again for display.
 */
#include "registry/internal/reg_path.h"

#include <algorithm>

namespace platform::reg {

KeyPath ResolveKeyPath(std::string_view path, const KeyPath* openKey) {
    const bool fromRoot = !path.empty() && path.front() == '\\';
    KeyPath names = (fromRoot || !openKey) ? KeyPath{} : *openKey;
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without min, the npos after the last name would make end + 1 wrap to 0 and the loop
        // start over.
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string ShowKeyPath(const KeyPath& path) {
    if (path.empty()) return "\\";
    std::string shown;
    for (const std::string& name : path) shown += "\\" + name;
    return shown;
}

}  // namespace platform::reg

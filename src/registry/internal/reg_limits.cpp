/*
 * Rejects registry paths and names beyond the bounds by throwing, and returns silently for the
 * rest.
 */
#include "registry/internal/reg_limits.h"

#include "registry/internal/reg_messages.h"
#include "registry/internal/reg_unicode.h"

namespace platform::reg {

void CheckKeyPathLimits(const KeyPath& path) {
    // The bound itself is allowed: a path of 512 keys passes, 513 raises.
    if (path.size() > kMaxKeyDepth) throw KeyTooDeep(path.size());
    for (const std::string& name : path) {
        if (Utf16Length(name) > kMaxKeyNameLength) throw NameTooLong("раздела", name, kMaxKeyNameLength);
    }
}

void CheckValueNameLimit(const std::string& name) {
    if (Utf16Length(name) > kMaxValueNameLength) throw NameTooLong("значения", name, kMaxValueNameLength);
}

}  // namespace platform::reg

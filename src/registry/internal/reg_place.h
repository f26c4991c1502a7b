// What may stand at the registry file's name. The place is the user's to
// choose: a symbolic link to a file elsewhere (a synchronised folder, a
// repository of settings) is followed, so that a write changes the file it
// names and the link stays. Anything but a regular file is never read: a
// pipe would hold the program at its start for good, and a device such as
// /dev/zero never ends. A file beyond a sane size is never read either.
#pragma once

#include <sys/stat.h>
#include <cstdint>
#include <string>

namespace platform::reg {

// 64 MiB: a thousand times what the program's own settings take, yet far
// from what would exhaust the memory of the one reading it.
inline constexpr std::uintmax_t kMaxRegFileBytes = 64u << 20;

// The name that the links from `path` lead to, `path` itself when it is no
// link; the name may not exist. Raises RegistryError for a loop of links.
std::string LinkTarget(const std::string& path);

// Why the file at `path` whose kind `st` gives cannot be the registry file,
// as a Russian phrase; empty for a regular file.
std::string NotAFileReason(const std::string& path, const struct stat& st);

// Why a file of `size` bytes is refused, when the bound is `limit` bytes.
std::string TooLargeReason(std::uintmax_t size, std::uintmax_t limit);

}  // namespace platform::reg

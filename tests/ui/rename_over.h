// Another program's save that writes a new file and renames it over the
// table the window holds open.
#pragma once

#include <string>

namespace uitest {

// Renames `from` over `to`, a file in the same folder that may be open.
// False where the system cannot replace an open file: Windows can only with
// the rename of POSIX semantics (Windows 10 1709 and later, on NTFS), which
// Wine does not have.
bool RenameOver(const std::string& from, const std::string& to);

}  // namespace uitest

// A seam for the tests: every step by which a File changes its file, or
// holds or gives up a lock on it, first asks the hook set here. The hook may
// stop the program at that step (a test of a crash kills the process from
// the hook) or make the step fail with a system error code, as a full disk
// or a failing network share would. Without a hook every step goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

enum class FileStep : std::uint8_t {
    Lock,      // taking a lock (the code makes it fail)
    Write,     // writing bytes
    Truncate,  // cutting the file
    Unlock,    // giving a lock up (cannot be made to fail: a code is ignored)
    Close,     // closing the file (the handle is given up all the same)
};

struct FileFault {
    int code = 0;          // 0: the step goes on; otherwise it fails with this code
    std::size_t keep = 0;  // a failing write still writes its first `keep` bytes
};

// bytes: how many bytes the step writes (0 for the others).
using FileFaultHook = std::function<FileFault(FileStep step, std::size_t bytes)>;

// Replaces the hook; an empty one removes it. Not for use while another
// thread works on files.
void SetFileFaultHook(FileFaultHook hook);

namespace detail {
FileFault AskFileFault(FileStep step, std::size_t bytes);
}

}  // namespace platform

/*
 * Keeps one process-wide hook and puts file steps to it.
 */
#include "file/file_faults.h"

#include <utility>

namespace platform {

namespace {
FileFaultHook& Hook() {
    static FileFaultHook hook;
    return hook;
}
}  // namespace

void SetFileFaultHook(FileFaultHook hook) { Hook() = std::move(hook); }

namespace detail {
FileFault AskFileFault(FileStep step, std::size_t bytes) {
    const FileFaultHook& hook = Hook();
    // Calling an empty std::function would throw; the default code 0 lets the step go on.
    return hook ? hook(step, bytes) : FileFault{};
}
}  // namespace detail

}  // namespace platform

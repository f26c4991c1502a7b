/*
 * Counts the set bits of the process's affinity mask, so 0b1011 gives 3 cores.
 */
#include <windows.h>

#include <bit>
#include <cstdint>
#include <thread>

#include "file/cores.h"

namespace platform {

unsigned UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    // A zero mask, as with threads in several processor groups, lands here too.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1u;
}

}  // namespace platform

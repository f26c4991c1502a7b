#include <sched.h>

#include <thread>

#include "file/cores.h"

namespace platform {

unsigned UsableCores() {
#ifdef __linux__
    // A fixed set covers 1,024 cores; on a machine with more the call
    // refuses it, and the count below stands in.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        const int count = CPU_COUNT(&mask);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1u;
}

}  // namespace platform

/*
 * Narrows the calling thread's processor mask for the life of an object and restores the saved
 * mask at its end. The calls pass 0, meaning the calling thread, so the object must be destroyed
 * on the thread that made it. Outside Linux the count is 0 and the constructor throws, so callers
 * ask for the count first.
 */
#include "threads_pinned.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <stdexcept>

namespace storetest {

#ifdef __linux__

struct PinnedToCores::Mask {
    cpu_set_t set;
};

std::size_t PinnableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return static_cast<std::size_t>(CPU_COUNT(&set));
}

PinnedToCores::PinnedToCores(std::size_t cores) : before_(new Mask) {
    CPU_ZERO(&before_->set);
    if (sched_getaffinity(0, sizeof before_->set, &before_->set) != 0) throw std::runtime_error("sched_getaffinity");
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    std::size_t taken = 0;
    // With processors 2, 5 and 7 allowed and two cores asked for, this takes 2 and 5; asking for
    // more than are allowed takes them all.
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
        if (CPU_ISSET(cpu, &before_->set)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    if (sched_setaffinity(0, sizeof pinned, &pinned) != 0) throw std::runtime_error("sched_setaffinity");
}

PinnedToCores::~PinnedToCores() {
    sched_setaffinity(0, sizeof before_->set, &before_->set);
    delete before_;
}

#else

struct PinnedToCores::Mask {};

std::size_t PinnableCores() { return 0; }

PinnedToCores::PinnedToCores(std::size_t) : before_(nullptr) { throw std::runtime_error("no affinity to pin"); }

PinnedToCores::~PinnedToCores() = default;

#endif

}  // namespace storetest

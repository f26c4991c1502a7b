// Keeps the calling thread, and the threads it starts, to some of the cores
// it may run on, so that a test sees what a program started under taskset
// does. Linux only: elsewhere nothing can be pinned.
#pragma once

#include <cstddef>

namespace storetest {

// The cores the calling thread may run on now, as the system counts them;
// 0 where the system cannot tell or pin.
std::size_t PinnableCores();
inline bool OneCoreCanBePinned() { return PinnableCores() > 0; }

class PinnedToCores {
public:
    explicit PinnedToCores(std::size_t cores = 1);  // the first `cores` of those it may run on
    ~PinnedToCores();
    PinnedToCores(const PinnedToCores&) = delete;
    PinnedToCores& operator=(const PinnedToCores&) = delete;

private:
    struct Mask;
    Mask* before_;
};

}  // namespace storetest

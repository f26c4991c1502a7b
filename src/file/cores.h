// How many cores this process may run on: the long loops size their
// threads by it, so that a program confined to a few cores (by taskset, a
// container's cpuset or Windows' affinity) does not start a thread for
// every core of the machine and have them take turns.
#pragma once

namespace platform {

// The cores of the calling thread's affinity mask (Linux) or the process's
// (Windows); where the system does not say, the machine's cores as the
// standard library counts them; at least 1.
unsigned UsableCores();

}  // namespace platform

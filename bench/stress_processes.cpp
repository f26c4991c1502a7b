/*
 * Turns a failed open into an exception and the children's ends into a count of failures.
 */
#include "stress_processes.h"

#include <sys/wait.h>

namespace stress {

void OpenTable(store::TBase& base, const std::string& path) {
    base.SetFileName(path);
    if (base.Open() != store::stDone) throw std::runtime_error("the table " + path + " does not open");
}

int WaitAll(const std::vector<pid_t>& pids) {
    int failed = 0;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal counts as failed too.
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failed;
}

}  // namespace stress

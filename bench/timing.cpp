/*
 * Takes one wall-clock sample per call, of a callable or of a cat process, and works out figures
 * over samples the caller has gathered in Times. Both kinds of sample go through TimeOnce and so
 * share a clock. With no samples each figure is 0.
 */
#include "timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <algorithm>
#include <stdexcept>

extern char** environ;

namespace bench {

double Times::Median() const {
    // Sorts a copy, so seconds keeps its run order; 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    if (n == 0) return 0;
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double Times::Min() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }

double Times::Max() const { return seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end()); }

double TimeOnce(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Spawned straight, without a shell, so that only cat itself is timed.
double TimeCat(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "cat";
    std::string file = path;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    const double seconds = TimeOnce([&] {
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("cat could not be started");
        // Waiting inside the timed work makes the sample last until cat exits, not merely until it
        // starts.
        waitpid(pid, &status, 0);
    });
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cat " + path + " failed");
    return seconds;
}

// A high-water mark that never falls; RUSAGE_SELF leaves out the cat children.
double PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

}  // namespace bench

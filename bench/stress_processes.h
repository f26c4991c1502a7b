// What the stress runs share: the table opened in each process, and the
// processes themselves, each a fork that reports its own failure.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/base.h"

namespace stress {

// Opens the table or says it does not.
void OpenTable(store::TBase& base, const std::string& path);

// Runs work() in a child process, which ends with status 1 when it throws.
template <typename Work>
pid_t Spawn(Work work) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid > 0) return pid;
    int status = 0;
    try {
        work();
    } catch (const std::exception& e) {
        std::cerr << "abonix-stress: " << e.what() << "\n";
        status = 1;
    }
    std::fflush(nullptr);
    _exit(status);
}

// Waits for every one; how many did not end with status 0.
int WaitAll(const std::vector<pid_t>& pids);

}  // namespace stress

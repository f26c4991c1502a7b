// Work shared out over a few threads for the long loops over a table or a
// found list.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "file/cores.h"

namespace store {

// Tables of fewer records are read by one thread: starting others costs
// more than they save.
inline constexpr std::int64_t kReadOnThreadsFrom = 1 << 17;

// How many threads a long loop may use: `wanted`, or with 0 as many as the
// process may run on cores (its affinity, not the machine's count: under
// taskset more threads would only take turns), within [1, 64].
inline unsigned ThreadsToUse(unsigned wanted = 0) {
    if (wanted == 0) wanted = platform::UsableCores();
    return std::clamp(wanted, 1u, 64u);
}

// Runs work(t) for t in [0, threads) on as many threads, the calling one
// among them, and returns when all are done; where the system refuses a
// thread, its share runs on the calling thread. An exception of any share
// is raised again here, once all have ended.
template <typename Work>
void OnThreads(unsigned threads, const Work& work) {
    std::vector<std::exception_ptr> failed(threads);
    const auto share = [&](unsigned t) {
        try {
            work(t);
        } catch (...) {
            failed[t] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    unsigned t = 1;
    try {
        for (; t < threads; ++t) pool.emplace_back(share, t);
    } catch (const std::system_error&) {
    }
    for (unsigned rest = t; rest < threads; ++rest) share(rest);
    share(0u);
    for (auto& thread : pool) thread.join();
    for (const auto& e : failed)
        if (e) std::rethrow_exception(e);
}

// Runs work(t, n) for t in [0, n) on n threads at once, the calling one
// among them: n is `threads`, or fewer where the system refuses a thread.
// For shares that wait for one another, which OnThreads cannot promise to
// run side by side. An exception of any share is raised again here, once
// all have ended; the shares must not wait for one that failed.
template <typename Work>
void OnThreadsAtOnce(unsigned threads, const Work& work) {
    std::vector<std::exception_ptr> failed(std::max(threads, 1u));
    std::mutex m;
    std::condition_variable known;
    unsigned running = 0;  // 0 until every thread that could be started is
    const auto share = [&](unsigned t) {
        unsigned n = 0;
        {
            std::unique_lock lock(m);
            known.wait(lock, [&] { return running != 0; });
            n = running;
        }
        try {
            work(t, n);
        } catch (...) {
            failed[t] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(share, t);
    } catch (const std::system_error&) {
    }
    {
        std::lock_guard lock(m);
        running = static_cast<unsigned>(pool.size()) + 1;
    }
    known.notify_all();
    share(0u);
    for (auto& thread : pool) thread.join();
    for (const auto& e : failed)
        if (e) std::rethrow_exception(e);
}

// Thread t's share of [0, n).
inline std::pair<std::size_t, std::size_t> ShareOf(std::size_t n, unsigned t, unsigned threads) {
    return {n * t / threads, n * (t + 1) / threads};
}

}  // namespace store

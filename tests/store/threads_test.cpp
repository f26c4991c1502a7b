// The long loops take as many threads as the process may run on cores, as
// a program started under taskset is allowed, not as the machine has.
#include <gtest/gtest.h>

#include <algorithm>

#include "store/on_threads.h"
#include "threads_pinned.h"

namespace storetest {
namespace {

TEST(ThreadsToUse, FollowsTheCoresTheProcessMayRunOn) {
    const std::size_t cores = PinnableCores();
    if (cores == 0) GTEST_SKIP() << "the system pins no threads to cores here";
    EXPECT_EQ(store::ThreadsToUse(), std::min<std::size_t>(cores, 64));
    for (const std::size_t pinned : {std::size_t{1}, std::size_t{2}, cores - 1}) {
        if (pinned == 0 || pinned > cores) continue;
        SCOPED_TRACE(pinned);
        PinnedToCores pin(pinned);
        EXPECT_EQ(store::ThreadsToUse(), std::min<std::size_t>(pinned, 64));
        EXPECT_EQ(store::ThreadsToUse(3), 3u);  // asked for by number: as many as asked
    }
    EXPECT_EQ(store::ThreadsToUse(), std::min<std::size_t>(cores, 64));
}

}  // namespace
}  // namespace storetest

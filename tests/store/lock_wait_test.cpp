// A change held up by another program's read (a search that was stopped)
// waits for it, as it must to keep reads whole, and tells its watch that it
// waits; a lock that is free tells nothing.
#include <atomic>
#include <chrono>
#include <thread>

#include "store/table_lock.h"
#include "store_fixture.h"

namespace storetest {
namespace {

class CountingWatch : public store::LockWaitWatch {
public:
    void Waiting() override { ++waiting; }
    void Waited() noexcept override { ++waited; }
    std::atomic<int> waiting{0};
    std::atomic<int> waited{0};
};

// Until the condition holds, or ten seconds have passed.
template <typename Condition>
bool Eventually(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return condition();
}

TEST_F(StoreTest, AChangeHeldUpByAReaderTellsItsWatchAndFinishesAfterTheRelease) {
    OpenTable(FiveRows());
    CountingWatch watch;
    base_->SetLockWaitWatch(&watch);
    base_->AppendRec(Rec("6", "Шестой"));
    EXPECT_EQ(watch.waiting, 0) << "a free lock tells nothing";

    // Another handle stands for another program's reader.
    platform::File reader;
    ASSERT_EQ(reader.OpenToRead(path_), 0);
    ASSERT_TRUE(store::LockForReading(reader));
    std::atomic<bool> appended{false};
    std::thread change([&] {
        base_->AppendRec(Rec("7", "Седьмой"));
        appended = true;
    });
    EXPECT_TRUE(Eventually([&] { return watch.waiting == 1; }));
    EXPECT_FALSE(appended);
    EXPECT_EQ(watch.waited, 0);
    store::UnlockForReading(reader);
    change.join();
    EXPECT_TRUE(appended);
    EXPECT_EQ(watch.waiting, 1) << "one wait, however many locks it took";
    EXPECT_EQ(watch.waited, 1);
    EXPECT_EQ(base_->FRecCount(), 7);
}

// A search held up by a change under way (its lock held elsewhere) waits
// for it the same way.
TEST_F(StoreTest, ASearchHeldUpByAChangeTellsItsWatch) {
    OpenTable(FiveRows());
    CountingWatch watch;
    base_->SetLockWaitWatch(&watch);
    platform::File writer;
    ASSERT_EQ(writer.Open(path_), 0);
    store::LockForChange(writer);
    std::atomic<std::int32_t> found{-1};
    std::thread search([&] { found = base_->Find(store::TBaseRec{}); });
    EXPECT_TRUE(Eventually([&] { return watch.waiting == 1; }));
    EXPECT_EQ(found, -1);
    store::UnlockForChange(writer);
    search.join();
    EXPECT_EQ(found, 5);
    EXPECT_EQ(watch.waited, 1);
}

}  // namespace
}  // namespace storetest

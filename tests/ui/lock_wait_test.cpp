// A save that waits for another program's read of the table (a search that
// was stopped) shows the hourglass while it waits, as any long operation,
// and is written once the reader lets go.
#include <atomic>
#include <chrono>
#include <thread>

#include "session_support.h"
#include "store/table_lock.h"
#include "ui/widgets/cursor.h"

namespace uitest {
namespace {

using store::TelBase;

class LockWaitTest : public SessionTest {};

TEST_F(LockWaitTest, ASaveHeldUpByAReaderShowsTheHourglassAndIsWrittenAfterTheRelease) {
    RegisterTable(SmallPhoneBook());
    CreateForm(96);
    form->mmEdit_on->Click();
    const auto add = [&](const char* tel) {
        form->mmEdit_insClick(nullptr);
        form->DBTel->setText(QString::fromUtf8(tel));
        form->mmEdit_save->Click();
    };
    const int before = widgets::HourGlassShowings();
    add("1111111");
    EXPECT_EQ(widgets::HourGlassShowings(), before) << "a save that need not wait shows none";

    // Another handle stands for the other program's reader. It lets go once
    // the save waits for it: the save then holds the turnstile, and the
    // window's thread is blocked meanwhile.
    platform::File reader, probe;
    ASSERT_EQ(reader.OpenToRead(tablePath), 0);
    ASSERT_EQ(probe.OpenToRead(tablePath), 0);
    ASSERT_TRUE(store::LockForReading(reader));
    std::atomic<bool> sawWait{false};
    std::thread letGo([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!probe.LockedElsewhere(store::kTurnstileOffset, 1) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sawWait = probe.LockedElsewhere(store::kTurnstileOffset, 1);
        store::UnlockForReading(reader);
    });
    add("2222222");
    letGo.join();
    EXPECT_TRUE(sawWait);
    EXPECT_GT(widgets::HourGlassShowings(), before);
    EXPECT_EQ(widgets::ScreenCursor(), widgets::TCursor::crDefault);
    EXPECT_EQ(TelBase->FRecCount(), 12);
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 12  "));
}

}  // namespace
}  // namespace uitest

// check and check --repair while another store changes the table: a sound
// table is never reported damaged nor "mended", a repair decides on what it
// reads under the change lock, and its copy is whole or not there at all.
#include "cli_fixture.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "file/file_faults.h"
#include "file/io_error.h"
#include "store/base.h"

namespace clitest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

DbfTable Sound() {
    DbfTable t;
    t.rows = {Row("101", "Аникин", "Лесная", "1", "2"), Row("102", "Борисов", "Мира", "3", ""),
              Row("103", "Васин", "Садовая", "5", "6")};
    return t;
}

class CheckBesideWritersTest : public CliTableTest {
protected:
    // Appends `count` records through a store of its own, a short pause
    // after each, while `meanwhile` runs again and again; how many runs.
    template <typename Run>
    int WhileAppending(int count, Run meanwhile) {
        std::atomic<bool> appending{true};
        std::thread writer([&] {
            TBase other;
            other.SetFileName(table_);
            ASSERT_EQ(other.Open(), store::stDone);
            for (int i = 0; i < count; ++i) {
                other.AppendRec({std::to_string(i).insert(0, 1, '1'), Dos("Новый"), Dos("Лесная"), "1", "1", 0});
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            appending = false;
        });
        int runs = 0;
        for (; appending; ++runs) meanwhile();
        writer.join();
        return runs;
    }

    std::string table_ = dir_.File("phones.dbf");
    std::string backup_ = table_ + ".bak";
};

TEST_F(CheckBesideWritersTest, ASoundTableIsSoundToEveryCheckAndRepairWhileAnotherStoreAppends) {
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "check --repair" : "check");
        Sound().WriteTo(table_);
        int damaged = 0;
        std::string first;
        const int runs = WhileAppending(400, [&] {
            const auto r = repair ? RunCli({"check", table_, "--repair"}) : RunCli({"check", table_});
            if (r.status == 0 && !Has(r.out, "Копия")) return;
            if (damaged++ == 0) first = r.out + r.err;
        });
        EXPECT_EQ(damaged, 0) << "of " << runs << " runs; the first:\n" << first;
        EXPECT_FALSE(std::filesystem::exists(backup_));
        EXPECT_EQ(RunCli({"check", table_}).out, "Таблица в порядке: записей 403.\n");
    }
}

// Another program holds the change lock and sets the count right before it
// gives the lock up: the repair, waiting for the lock meanwhile, finds the
// table sound and leaves it, and makes no copy.
TEST_F(CheckBesideWritersTest, ARepairDecidesOnWhatItReadsUnderTheChangeLock) {
    DbfTable damaged = Sound();
    damaged.countDelta = 1;
    damaged.WriteTo(table_);
    platform::File holder;
    ASSERT_EQ(holder.Open(table_), 0);
    holder.Lock(store::kHeaderLockOffset, 1);
    Result repair{};
    std::thread repairing([&] { repair = RunCli({"check", table_, "--repair"}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const char count[4] = {3, 0, 0, 0};
    holder.Seek(4);
    holder.Write(count, sizeof count);
    holder.Unlock(store::kHeaderLockOffset, 1);
    repairing.join();
    EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
    EXPECT_EQ(repair.out, "Таблица в порядке: записей 3.\n");
    EXPECT_FALSE(std::filesystem::exists(backup_));
    EXPECT_EQ(Bytes(table_), Sound().Bytes());
}

// The copy fails as on a full disk: nothing is left under either name,
// the message names the system's error, and the next repair goes through.
TEST_F(CheckBesideWritersTest, ACopyThatFailsLeavesNothingNamesTheErrorAndBlocksNoLaterRepair) {
    DbfTable damaged = Sound();
    damaged.countDelta = 1;
    damaged.WriteTo(table_);
    const std::string bytes = damaged.Bytes();
    platform::SetFileFaultHook([failed = false](platform::FileStep step, std::size_t n) mutable {
        if (step != platform::FileStep::Write || failed) return platform::FileFault{};
        failed = true;
        return platform::FileFault{ENOSPC, n / 2};
    });
    auto r = RunCli({"check", table_, "--repair"});
    platform::SetFileFaultHook({});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "копия \"" + backup_ + "\" не сделана")) << r.err;
    EXPECT_TRUE(Has(r.err, platform::IoError::Reason(ENOSPC))) << r.err;
    EXPECT_TRUE(Has(r.err, "таблица не тронута")) << r.err;
    EXPECT_EQ(Bytes(table_), bytes);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
        EXPECT_EQ(entry.path().filename().string(), "phones.dbf") << "left behind";

    r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Bytes(backup_), bytes);
    EXPECT_EQ(Bytes(table_), Sound().Bytes());
}

// What an interrupted copy left under the copy's working name is written
// over; a finished copy is never.
TEST_F(CheckBesideWritersTest, ALeftoverOfAnInterruptedCopyIsWrittenOver) {
    DbfTable damaged = Sound();
    damaged.trailer = "junk";
    damaged.WriteTo(table_);
    Write("phones.dbf.bak.tmp", std::string(5000, 'x'));
    const auto r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Bytes(backup_), damaged.Bytes());
    EXPECT_FALSE(std::filesystem::exists(table_ + ".bak.tmp"));
}

}  // namespace
}  // namespace clitest

// Whole reads beside another store's changes: a search, an extended search
// and a registration's read of one field each see the table as one state,
// while a delete moves the last record into a place the read has passed
// and cuts the file; and a change waits only for the reads under way, not
// for reads that keep following each other.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "file/file_faults.h"
#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

// Records 1 to kDoomed are deleted from the last of them back to the
// first, so each delete moves one of the kKept records behind them from
// the table's end to the front. The table spans two of the scan's blocks.
constexpr std::int32_t kDoomed = 200;
constexpr std::int32_t kKept = 15000;

// Built by insertion: GCC 12 warns falsely (-Wrestrict) of a one-letter
// literal added in front of a string.
std::string Numbered(char letter, std::int32_t n) { return std::to_string(n).insert(0, 1, letter); }

std::string KeptTel(std::int32_t k) { return Numbered('K', k); }

DbfTable DoomedThenKept() {
    DbfTable t;
    for (std::int32_t i = 0; i < kDoomed; ++i) t.rows.push_back(Row(Numbered('D', i), "Удаляемый"));
    for (std::int32_t k = 0; k < kKept; ++k) t.rows.push_back(Row(KeptTel(k), "Остающийся"));
    return t;
}

struct ReadCase {
    const char* what;
    // The phones the read saw, of kept records and doomed ones alike.
    std::vector<std::string> (*read)(TBase& base);
    bool keptOnly;  // the read finds no doomed record
};

std::vector<std::string> FoundTels(TBase& base) {
    std::vector<std::string> tels;
    TBaseRec rec;
    for (std::int32_t i = 1; i <= base.FoundCount(); ++i) {
        base.GetFound(i, rec);
        tels.push_back(rec.Tel.substr(0, rec.Tel.find(' ')));
    }
    return tels;
}

const ReadCase kReads[] = {
    {"Find, every record",
     [](TBase& b) {
         b.Find(TBaseRec{});
         return FoundTels(b);
     },
     false},
    {"Find, the kept records",
     [](TBase& b) {
         b.Find(Rec("K"));
         return FoundTels(b);
     },
     true},
    {"FindExt",
     [](TBase& b) {
         b.FindExt(Rec("?"));
         return FoundTels(b);
     },
     false},
    {"ReadFieldToEnd",
     [](TBase& b) {
         std::vector<std::string> tels;
         b.SeekRec(1);
         b.ReadFieldToEnd(store::fiTel, [&](std::string_view tel) { tels.emplace_back(tel.substr(0, tel.find(' '))); });
         return tels;
     },
     false},
    {"ReadFieldToEndInRuns",
     [](TBase& b) {
         std::vector<std::vector<std::string>> runs;
         b.SeekRec(1);
         const unsigned counted = b.ReadFieldToEndInRuns(
             store::fiTel, [&](unsigned count) { runs.resize(count); },
             [&](unsigned run, std::string_view tel) { runs[run].emplace_back(tel.substr(0, tel.find(' '))); }, {});
         std::vector<std::string> tels;
         for (unsigned r = 0; r < counted; ++r) tels.insert(tels.end(), runs[r].begin(), runs[r].end());
         return tels;
     },
     false},
};

void NoteSeen(std::string& faults, const std::string& tel, int times) {
    faults.append(" ").append(tel).append(" seen ").append(std::to_string(times)).append(" times;");
}

// What is wrong with one read: a kept record missing or seen twice, or a
// record that is neither kept nor doomed.
std::string Faults(const std::vector<std::string>& tels, bool keptOnly) {
    std::map<std::string, int> seen;
    for (const std::string& tel : tels) ++seen[tel];
    std::string faults;
    for (std::int32_t k = 0; k < kKept; ++k) {
        const int times = seen.count(KeptTel(k)) ? seen[KeptTel(k)] : 0;
        if (times != 1) NoteSeen(faults, KeptTel(k), times);
        seen.erase(KeptTel(k));
    }
    for (const auto& [tel, times] : seen)
        if (keptOnly || tel[0] != 'D' || times != 1) NoteSeen(faults, tel, times);
    return faults;
}

class WholeReadTest : public StoreTest {};

TEST_F(WholeReadTest, AReadSeesEveryRecordThatStoodThroughoutOnceWhileAnotherStoreDeletes) {
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.what);
        OpenTable(DoomedThenKept());
        std::atomic<bool> deleting{true};
        std::thread deleter([&] {
            TBase other;
            other.SetFileName(path_);
            ASSERT_EQ(other.Open(), store::stDone);
            for (std::int32_t n = kDoomed; n >= 1; --n) {
                other.DeleteRec(n);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            deleting = false;
        });
        int reads = 0, faulty = 0;
        std::string firstFault;
        while (deleting) {
            const std::string faults = Faults(c.read(*base_), c.keptOnly);
            ++reads;
            if (faults.empty()) continue;
            if (faulty++ == 0) firstFault = faults.substr(0, 300);
        }
        deleter.join();
        EXPECT_EQ(faulty, 0) << "of " << reads << " reads; the first:" << firstFault;
        EXPECT_EQ(Faults(c.read(*base_), true), "");
    }
}

// Two readers whose reads overlap without a pause between them would keep
// the header lock shared for as long as they go on; a change that waits
// for it lets no later read in before it, so it waits only for the read
// under way when it came.
TEST_F(WholeReadTest, AChangeWaitsForTheReadUnderWayAndLaterReadsWaitForIt) {
    OpenTable(FiveRows());
    platform::File first, second;
    ASSERT_EQ(first.Open(path_), 0);
    ASSERT_EQ(second.OpenToRead(path_), 0);
    store::LockForReading(first);
    const std::int64_t sizeBefore = first.Size();
    std::atomic<bool> appended{false}, secondRead{false}, appendedBeforeSecondRead{false};
    std::thread change([&] {
        base_->AppendRec(Rec("6", "Шестой"));
        appended = true;
    });
    platform::File probe;
    ASSERT_EQ(probe.OpenToRead(path_), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!probe.LockedElsewhere(store::kTurnstileOffset, 1) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the change waits at the header lock
    EXPECT_FALSE(appended);
    std::thread later([&] {
        store::LockForReading(second);
        // The file, not the flag: the change lets reads in before its
        // thread can set the flag.
        appendedBeforeSecondRead = second.Size() > sizeBefore;
        secondRead = true;
        store::UnlockForReading(second);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(secondRead) << "a read began while a change was waiting";
    store::UnlockForReading(first);
    change.join();
    later.join();
    EXPECT_TRUE(appended);
    EXPECT_TRUE(appendedBeforeSecondRead);
}

// A store that holds the change lock reads under it, and a run of its
// changes is one change to every other store's reads.
TEST_F(WholeReadTest, AStoreHoldingTheChangeLockReadsAndChangesUnderItWhileOthersWait) {
    OpenTable(FiveRows());
    base_->LockChanges();
    base_->LockChanges();  // nested
    std::atomic<std::int32_t> seen{-1};
    std::thread reader([&] {
        TBase other;
        other.SetFileName(path_);
        ASSERT_EQ(other.Open(), store::stDone);
        seen = other.Find(TBaseRec{});
    });
    EXPECT_EQ(base_->Find(TBaseRec{}), 5);
    base_->AppendRec(Rec("6", "Шестой"));
    base_->DeleteRec(1);
    base_->AppendRec(Rec("7", "Седьмой"));
    TBaseRec rec;
    base_->ReadRec(6, rec);
    EXPECT_EQ(rec.Tel, Padded("7", 10));
    base_->UnlockChanges();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(seen, -1) << "the lock went with the inner unlock";
    base_->UnlockChanges();
    reader.join();
    EXPECT_EQ(seen, 6);
}

// A share mounted without locks refuses every lock: changes fail at theirs,
// so nothing of ours changes the table there, and reads go on without.
TEST_F(WholeReadTest, WhereTheSystemKeepsNoLocksReadsGoOnAndChangesAreRefused) {
#ifdef _WIN32
    constexpr int kNoLocks = 50;  // ERROR_NOT_SUPPORTED
#else
    constexpr int kNoLocks = ENOLCK;
#endif
    OpenTable(FiveRows());
    platform::SetFileFaultHook([](platform::FileStep step, std::size_t) {
        return platform::FileFault{step == platform::FileStep::Lock ? kNoLocks : 0, 0};
    });
    EXPECT_EQ(base_->Find(TBaseRec{}), 5);
    EXPECT_EQ(base_->Count(Rec("10")), 5);
    TBaseRec rec;
    base_->ReadRec(2, rec);
    EXPECT_EQ(rec.RecNo, 2);
    std::size_t fields = 0;
    base_->SeekRec(1);
    base_->ReadFieldToEnd(store::fiFIO, [&](std::string_view) { ++fields; });
    EXPECT_EQ(fields, 5u);
    try {
        base_->AppendRec(Rec("6", "Шестой"));
        ADD_FAILURE() << "appended without the lock";
    } catch (const platform::IoError& e) {
        EXPECT_EQ(e.Code(), kNoLocks);
    }
    platform::SetFileFaultHook({});
    EXPECT_EQ(FileBytes(), FiveRows().Bytes());
}

}  // namespace
}  // namespace storetest

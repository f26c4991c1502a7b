// A change killed at each of its writes in turn, through the file layer's
// seam: once the table is next changed or mended, it is record for record,
// byte for byte, the table before the change or the table after it. A
// delete that moves a record leaves its journal until then, and a check
// names it.
#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include "file/file_faults.h"
#include "store/internal/delete_journal.h"
#include "store/table_check.h"
#include "store_fixture.h"

namespace storetest {
namespace {

using platform::FileStep;
using store::TBase;
using store::TBaseRec;

#ifndef _WIN32
// One change under test and the table it starts from. The test runs each several times, each time
// on a table opened anew, so run must keep no state between calls.
struct Change {
    const char* what;
    testkit::DbfTable table;
    std::function<void(TBase&)> run;
};

// Five rows under a header that counts four, with bytes after the end mark: mending has both a
// count to put right and a tail to cut.
testkit::DbfTable Damaged() {
    testkit::DbfTable t = FiveRows();
    t.countDelta = -1;
    t.trailer = "junk";
    return t;
}

std::vector<Change> Changes() {
    return {
        {"append", FiveRows(), [](TBase& b) { b.AppendRec(Rec("200", "Жуков", "Лесная", "3", "4")); }},
        {"update", FiveRows(), [](TBase& b) { b.UpdateRec(Rec("777", "Новиков", "", "", "", 2)); }},
        {"update the last, no end mark", FiveRows(false),
         [](TBase& b) { b.UpdateRec(Rec("777", "Новиков", "", "", "", 5)); }},
        {"delete the first", FiveRows(), [](TBase& b) { b.DeleteRec(1); }},
        {"delete a middle record", FiveRows(), [](TBase& b) { b.DeleteRec(3); }},
        {"delete the last", FiveRows(), [](TBase& b) { b.DeleteRec(5); }},
        {"import (a block of appends)", FiveRows(),
         [](TBase& b) {
             b.AppendRecs(std::vector<TBaseRec>{Rec("201", "Зуев"), Rec("202", "Ильин"), Rec("203")});
         }},
        {"mend", Damaged(), [](TBase& b) { b.Mend(); }},
        {"delete in a table whose count is short", Damaged(), [](TBase& b) { b.DeleteRec(2); }},
    };
}

// Truncating counts as a write because it changes the file too. WritesOf and KillAt both number
// steps by this test, so a number from one means the same step in the other.
bool Writes(FileStep step) { return step == FileStep::Write || step == FileStep::Truncate; }

class KilledChangeTest : public StoreTest {
protected:
    // The hook belongs to the process, not to the fixture, and the one WritesOf sets refers to a
    // local variable; this clears it even when a change throws.
    void TearDown() override { platform::SetFileFaultHook({}); }

    std::string Opened(const testkit::DbfTable& table, const std::function<void(TBase&)>& then) {
        OpenTable(table);
        then(*base_);
        base_.reset();
        return FileBytes();
    }

    // What every reader takes from the table: its count and each record.
    std::string Records() {
        // A separate store reads the file afresh, so nothing base_ remembers can hide a
        // difference; empty criteria find every record.
        TBase reader;
        reader.SetFileName(path_);
        EXPECT_EQ(reader.Open(), store::stDone);
        std::string records =
            std::to_string(reader.Find(TBaseRec{})) + " records, count " + std::to_string(reader.FRecCount()) + "\n";
        TBaseRec rec;
        for (std::int32_t i = 1; i <= reader.FoundCount(); ++i) {
            reader.GetFound(i, rec);
            records += rec.Tel + "|" + rec.FIO + "|" + rec.Ul + "|" + rec.Dom + "|" + rec.Kv + "\n";
        }
        return records;
    }

    std::string RecordsOf(const testkit::DbfTable& table, const std::function<void(TBase&)>& then) {
        Opened(table, then);
        return Records();
    }

    // A rehearsal: the hook counts the steps and lets each go on with an empty fault. It is set
    // after the table is opened and cleared before the store is closed, so just the change's own
    // writes are counted, as in KillAt.
    std::size_t WritesOf(const Change& c) {
        std::size_t writes = 0;
        OpenTable(c.table);
        platform::SetFileFaultHook([&](FileStep s, std::size_t) {
            writes += Writes(s);
            return platform::FileFault{};
        });
        c.run(*base_);
        platform::SetFileFaultHook({});
        base_.reset();
        return writes;
    }

    // In a child, which the seam kills at its write-th write.
    void KillAt(const Change& c, std::size_t write) {
        OpenTable(c.table);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The hook keeps its own count, and && leaves other steps out of it: with write 2, a
            // write makes seen 1, and a truncation after it makes seen 2 and kills. SIGKILL runs
            // no destructor or handler, so nothing is tidied up on the way out.
            platform::SetFileFaultHook([write, seen = std::size_t{0}](FileStep s, std::size_t) mutable {
                if (Writes(s) && ++seen == write) std::raise(SIGKILL);
                return platform::FileFault{};
            });
            c.run(*base_);
            // Reached when the change ends before that write; the parent then sees a normal exit
            // and fails. _exit keeps the child out of the remaining tests and the exit handlers it
            // inherited.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        base_.reset();
    }
};

TEST_F(KilledChangeTest, AChangeKilledAtAnyWriteLeavesTheTableAsBeforeOrAfter) {
    const auto mend = [](TBase& b) { b.Mend(); };
    const auto append = [&](TBase& b) { b.AppendRec(Rec("1", "Метка")); };
    for (const Change& c : Changes()) {
        const std::size_t writes = WritesOf(c);
        ASSERT_GT(writes, 0u) << c.what;
        // For a damaged table, "before" means mended but not changed, since the recovery mends it
        // as well.
        const std::string before = Opened(c.table, mend);
        const std::string after = Opened(c.table, [&](TBase& b) { c.run(b), b.Mend(); });
        // A change made next leaves what a killed block append wrote past
        // the end mark there: the records are compared, not the bytes.
        const std::string beforeAppended = RecordsOf(c.table, [&](TBase& b) { b.Mend(), append(b); });
        const std::string afterAppended = RecordsOf(c.table, [&](TBase& b) { c.run(b), b.Mend(), append(b); });
        const struct {
            const char* how;
            std::function<void(TBase&)> next;
            const std::string& before;
            const std::string& after;
            bool bytes;
        } recoveries[] = {{"mended next", mend, before, after, true},
                          {"changed next", append, beforeAppended, afterAppended, false}};
        for (std::size_t write = 1; write <= writes; ++write) {
            for (const auto& r : recoveries) {
                SCOPED_TRACE(std::string(c.what) + ", killed at write " + std::to_string(write) + " of " +
                             std::to_string(writes) + ", " + r.how);
                // Each recovery gets a kill of its own, because the one before it has already put
                // the file right.
                KillAt(c, write);
                // Looked for now, as the recovery removes it. The check below goes one way:
                // without a journal the table can still be unsound, as a damaged one is.
                const bool journal = std::filesystem::exists(store::DeleteJournalPath(path_));
                store::TableCheck check;
                ASSERT_EQ(store::CheckTable(path_, check), store::CheckStatus::Done);
                if (journal) {
                    EXPECT_FALSE(check.Sound());
                }
                base_ = std::make_unique<TBase>();
                base_->SetFileName(path_);
                ASSERT_EQ(base_->Open(), store::stDone);
                r.next(*base_);
                base_.reset();
                const std::string now = r.bytes ? FileBytes() : Records();
                EXPECT_TRUE(now == r.before || now == r.after);
                EXPECT_FALSE(std::filesystem::exists(store::DeleteJournalPath(path_)));
            }
        }
    }
}
#endif

}  // namespace
}  // namespace storetest

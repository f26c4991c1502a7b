// Changes that fail part-way, through the file layer's seam (a full disk, a
// failing share) or a limit on the file's size: the error reaches the
// caller, and the table is left as it was, readable, with nothing lost.
// A close that fails leaves the store closed.
#include <cerrno>
#include <functional>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include "file/file_faults.h"
#include "store_fixture.h"

namespace storetest {
namespace {

using platform::FileFault;
using platform::FileStep;
using store::TBase;
using store::TBaseRec;

struct Operation {
    const char* what;
    bool endMark;
    std::function<void(TBase&)> run;
};

std::vector<Operation> Operations() {
    return {
        {"append", true, [](TBase& b) { b.AppendRec(Rec("200", "Жуков", "Лесная", "3", "4")); }},
        {"append, no end mark", false, [](TBase& b) { b.AppendRec(Rec("200", "Жуков")); }},
        {"overwrite", true, [](TBase& b) { b.UpdateRec(Rec("777", "Новиков", "", "", "", 2)); }},
        {"overwrite the last, no end mark", false, [](TBase& b) { b.UpdateRec(Rec("777", "Новиков", "", "", "", 5)); }},
        {"delete a middle record", true, [](TBase& b) { b.DeleteRec(2); }},
        {"delete the last record", true, [](TBase& b) { b.DeleteRec(5); }},
        {"delete through an entry", true, [](TBase& b) { b.DeleteRec(Rec("101", "Аникин", "", "", "", 1)); }},
    };
}

bool Changes(FileStep step) { return step == FileStep::Write || step == FileStep::Truncate; }

class FaultTest : public StoreTest {
protected:
    void TearDown() override { platform::SetFileFaultHook({}); }

    // The number of writes and cuts the operation makes when nothing fails,
    // and the bytes it leaves.
    std::size_t StepsOf(const Operation& op, std::string& after) {
        std::size_t steps = 0;
        OpenTable(FiveRows(op.endMark));
        platform::SetFileFaultHook([&](FileStep s, std::size_t) {
            steps += Changes(s);
            return FileFault{};
        });
        op.run(*base_);
        platform::SetFileFaultHook({});
        after = FileBytes();
        return steps;
    }

    // Makes the step-th write or cut fail, once.
    void FailStep(std::size_t step, FileFault fault) {
        platform::SetFileFaultHook([=, seen = std::size_t{0}](FileStep s, std::size_t) mutable {
            return Changes(s) && ++seen == step ? fault : FileFault{};
        });
    }
};

TEST_F(FaultTest, AChangeFailingAtAnyStepShowsTheErrorAndLeavesTheTableAsItWas) {
    const struct {
        const char* what;
        FileFault fault;
    } faults[] = {{"disk full", {ENOSPC, 0}}, {"disk full after 3 bytes", {ENOSPC, 3}}, {"I/O error", {EIO, 0}}};
    for (const Operation& op : Operations()) {
        std::string done;
        const std::size_t steps = StepsOf(op, done);
        ASSERT_GT(steps, 0u) << op.what;
        for (std::size_t step = 1; step <= steps; ++step) {
            for (const auto& f : faults) {
                SCOPED_TRACE(std::string(op.what) + ", step " + std::to_string(step) + ", " + f.what);
                OpenTable(FiveRows(op.endMark));
                const std::string before = FileBytes();
                FailStep(step, f.fault);
                try {
                    op.run(*base_);
                    ADD_FAILURE() << "no error";
                } catch (const platform::IoError& e) {
                    EXPECT_EQ(e.Code(), f.fault.code);
                }
                platform::SetFileFaultHook({});
                EXPECT_EQ(FileBytes(), before);
                EXPECT_EQ(base_->FRecCount(), 5);
                EXPECT_EQ(base_->Find(TBaseRec{}), 5);
                op.run(*base_);  // and once the disk has room, the change is made as always
                EXPECT_EQ(FileBytes(), done);
            }
        }
    }
}

TEST_F(FaultTest, AFailingCloseReportsThreeAndLeavesTheStoreClosed) {
    OpenTable(FiveRows());
    base_->AppendRec(Rec("6", "x"));
    int closes = 0;
    platform::SetFileFaultHook([&](FileStep s, std::size_t) {
        closes += s == FileStep::Close;
        return s == FileStep::Close ? FileFault{EIO, 0} : FileFault{};
    });
    EXPECT_EQ(base_->Close(), store::stCannotOpen);
    EXPECT_FALSE(base_->FOpen());
    EXPECT_EQ(base_->Close(), store::stNotOpen);
    EXPECT_THROW(base_->Find(TBaseRec{}), platform::IoError);
    platform::SetFileFaultHook({});
    EXPECT_EQ(base_->Open(), store::stDone);  // the same table, or another, opens again
    EXPECT_EQ(base_->FRecCount(), 6);
    base_.reset();
    EXPECT_EQ(closes, 1);
}

#ifndef _WIN32
// A process whose files may not grow past a limit, as a full disk or a
// quota does: with SIGXFSZ ignored the write fails with EFBIG. Each case
// runs in a child process, which reports by its exit status.
TEST_F(FaultTest, AFileSizeLimitFailsAnAppendAndLosesNothing) {
    const struct {
        const char* what;
        std::int64_t room;  // bytes the file may still grow by
        void (*run)(TBase&);
        int expected;  // errno of the failure, 0 when it succeeds
    } cases[] = {
        {"append, no room", 0, [](TBase& b) { b.AppendRec(Rec("6", "x")); }, EFBIG},
        {"append, room for part of the record", 20, [](TBase& b) { b.AppendRec(Rec("6", "x")); }, EFBIG},
        {"overwrite, no room", 0, [](TBase& b) { b.UpdateRec(Rec("6", "x", "", "", "", 3)); }, 0},
        {"delete, no room", 0, [](TBase& b) { b.DeleteRec(2); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable(FiveRows());
        const std::string before = FileBytes();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t limit = static_cast<rlim_t>(static_cast<std::int64_t>(before.size()) + c.room);
            const struct rlimit r = {limit, limit};
            setrlimit(RLIMIT_FSIZE, &r);
            int code = 0;
            try {
                c.run(*base_);
            } catch (const platform::IoError& e) {
                code = e.Code();
            }
            _exit(code == c.expected ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        if (c.expected != 0) {
            EXPECT_EQ(FileBytes(), before);
        }
        EXPECT_GE(base_->Find(TBaseRec{}), 4);
    }
}
#endif

}  // namespace
}  // namespace storetest

// The commands a table's record past a short count used to trip, and the
// commands that write many bytes (import, check --repair with its copy)
// killed at each of their writes: afterwards a repair leaves the table as
// it was before the command or as the command would have left it, and no
// half-made copy stays beside it.
#include "cli_fixture.h"

#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include "file/file_faults.h"

namespace clitest {
namespace {

namespace fs = std::filesystem;
using testkit::DbfTable;

// Built anew on each call, so a case may change its copy freely; the cases below index these rows
// directly.
DbfTable Four() {
    DbfTable t;
    t.rows = {Row("101", "Аникин", "Лесная", "1", "2"), Row("102", "Борисов", "Мира", "3", ""),
              Row("103", "Васин", "Садовая", "5", "6"), Row("104", "Гусев", "Лесная", "7", "8")};
    return t;
}

class KilledCommandTest : public CliTableTest {
protected:
    // The hook outlives a test, so one left set after an early exit would act on the next test's
    // files.
    void TearDown() override { platform::SetFileFaultHook({}); }
    std::string table_ = dir_.File("phones.dbf");
};

// The header counts three of the four records, as an append killed before
// its count leaves it.
TEST_F(KilledCommandTest, EveryCommandTakesTheRecordPastAShortCount) {
    DbfTable behind = Four();
    behind.countDelta = -1;
    const struct {
        std::vector<std::string> args;
        // Deleting record 2 moves the last one into its place: 101, 104, 103 remain.
        std::function<void(DbfTable&)> expected;  // what the command leaves of the four records
        std::string out;
    } cases[] = {
        {{"get", table_, "4"}, [](DbfTable&) {}, "104"},
        {{"update", table_, "4", "999", "Новиков", "", "", ""},
         [](DbfTable& t) { t.rows[3] = Row("999", "Новиков", "", "", ""); },
         ""},
        {{"append", table_, "200", "Жуков", "", "", ""},
         [](DbfTable& t) { t.rows.push_back(Row("200", "Жуков", "", "", "")); },
         "5\n"},
        {{"delete", table_, "2"}, [](DbfTable& t) { t.rows[1] = t.rows[3], t.rows.pop_back(); }, ""},
        {{"delete", table_, "4"}, [](DbfTable& t) { t.rows.pop_back(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[2]);
        behind.WriteTo(table_);
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.out, c.out)) << r.out;
        // Starts from a table whose count is right, so the byte comparison also demands that a
        // changing command mend the header: 5 after the append, 3 after a delete.
        DbfTable expected = Four();
        c.expected(expected);
        if (c.args[0] == "get") expected.countDelta = -1;  // a read writes nothing
        EXPECT_EQ(Bytes(table_), expected.Bytes());
    }
    behind.WriteTo(table_);
    auto r = RunCli({"check", table_});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.out, "в заголовке записей 3, а целых записей в файле 4")) << r.out;
    r = RunCli({"check", table_, "--repair"});
    // The repair raises the count to 4 and keeps the fourth record.
    EXPECT_EQ(Bytes(table_), Four().Bytes());
}

#ifndef _WIN32
// Runs the command in this process and counts the steps KillAt can stop at; both must pick the
// same kinds of step, or the numbers would not match.
std::size_t Writes(const std::function<void()>& run) {
    std::size_t writes = 0;
    platform::SetFileFaultHook([&](platform::FileStep s, std::size_t) {
        writes += s == platform::FileStep::Write || s == platform::FileStep::Truncate;
        return platform::FileFault{};
    });
    run();
    // The hook refers to the local counter, so it has to go before the function returns.
    platform::SetFileFaultHook({});
    return writes;
}

// Kills a forked child as it reaches the given step, counted from 1. The hook is asked before the
// step is done, so 3 leaves two steps carried out. SIGKILL lets no destructor or handler tidy up.
void KillAt(std::size_t write, const std::vector<std::string>& args) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SetFileFaultHook([write, seen = std::size_t{0}](platform::FileStep s, std::size_t) mutable {
            if ((s == platform::FileStep::Write || s == platform::FileStep::Truncate) && ++seen == write)
                std::raise(SIGKILL);
            return platform::FileFault{};
        });
        RunCli(args);
        // Reached only if the step never came: the child must not run on into the parent's tests,
        // and its normal exit fails the signal check below.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

TEST_F(KilledCommandTest, ImportAndRepairKilledAtAnyWriteLeaveTheTableBeforeOrAfter) {
    const std::string rows = Write("rows.csv", "1,Зуев,,,\n2,Ильин,Мира,1,\n3,Котов,,,\n");
    // Both a short count and bytes past the end, so the repair has two things to mend.
    DbfTable damaged = Four();
    damaged.countDelta = -1;
    damaged.trailer = "junk";
    const struct {
        const char* what;
        DbfTable table;
        std::vector<std::string> args;
    } cases[] = {
        {"import", Four(), {"import", table_, rows}},
        {"check --repair", damaged, {"check", table_, "--repair"}},
        {"delete", Four(), {"delete", table_, "1"}},
    };
    for (const auto& c : cases) {
        // Clears away what the last run left, except the CSV, so each kill starts from the same
        // folder.
        const auto fresh = [&] {
            for (const auto& entry : fs::directory_iterator(dir_.Path()))
                if (entry.path().string() != rows) fs::remove(entry.path());
            c.table.WriteTo(table_);
        };
        // The copy this repair makes is removed too, so the search for leftovers below is about
        // other names.
        const auto repaired = [&] {
            fs::remove(table_ + ".bak");  // a copy already there is never written over
            RunCli({"check", table_, "--repair"});
            fs::remove(table_ + ".bak");
            return Bytes(table_);
        };
        fresh();
        // Repaired like the killed tables, to compare like with like; for check --repair this is
        // already the mended table.
        const std::string before = repaired();
        fresh();
        const std::size_t writes = Writes([&] { RunCli(c.args); });
        // Uses the table the counted run left, so no fresh() may come between.
        const std::string after = repaired();
        // With no writes the loop would test nothing and pass.
        ASSERT_GT(writes, 0u) << c.what;
        for (std::size_t write = 1; write <= writes; ++write) {
            SCOPED_TRACE(std::string(c.what) + ", killed at write " + std::to_string(write) + " of " +
                         std::to_string(writes));
            fresh();
            KillAt(write, c.args);
            const std::string now = repaired();
            EXPECT_TRUE(now == before || now == after);
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(dir_.Path()))
                if (entry.path().string() != rows && entry.path().string() != table_)
                    left.push_back(entry.path().filename().string());
            // The message is evaluated only on failure, when the list has a first element.
            EXPECT_TRUE(left.empty()) << left.front();
        }
    }
}
#endif

}  // namespace
}  // namespace clitest

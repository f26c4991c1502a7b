// The copy check --repair makes beside a table: only under a name no one
// has taken, never through a link put there, and with the table's own
// permission bits whatever the umask.
#include "cli_fixture.h"

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace clitest {
namespace {

namespace fs = std::filesystem;
using testkit::DbfTable;

DbfTable Damaged() {
    DbfTable t;
    t.rows = {Row("101", "Аникин", "Лесная", "1", "2")};
    t.trailer = "junk";  // past the end mark: a repair is due
    return t;
}

class CheckBackupTest : public CliTableTest {
protected:
    // The base class's dir_ exists before these initialisers run; table_ must stay above backup_,
    // which is built from it.
    std::string table_ = dir_.File("phones.dbf");
    std::string backup_ = table_ + ".bak";
    std::string other_ = dir_.File("other.txt");
};

#ifndef _WIN32
TEST_F(CheckBackupTest, ALinkBesideTheTableIsNeverWrittenThrough) {
    const struct {
        const char* what;
        std::string link;
        std::string target;
        bool copied;  // the repair goes on under a name of its own
    } cases[] = {
        {"a link at the old working name", backup_ + ".tmp", other_, true},
        {"a link at the copy's name to a file", backup_, other_, false},
        {"a link at the copy's name to nothing", backup_, dir_.File("made.txt"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty folder; remove takes away a link itself, not the file it
        // points to.
        for (const auto& entry : fs::directory_iterator(dir_.Path())) fs::remove(entry.path());
        const DbfTable damaged = Damaged();
        damaged.WriteTo(table_);
        testkit::WriteFileBytes(other_, "someone else's");
        fs::create_symlink(c.target, c.link);

        const auto r = RunCli({"check", table_, "--repair"});
        EXPECT_EQ(testkit::ReadFileBytes(other_), "someone else's");
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link), c.target);
        // The third case's link points to this missing file: a copy written through the link would
        // create it.
        EXPECT_FALSE(fs::exists(dir_.File("made.txt")));
        if (c.copied) {
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(Bytes(backup_), damaged.Bytes());
            EXPECT_FALSE(fs::is_symlink(backup_));
        } else {
            EXPECT_EQ(r.status, 1) << r.out << r.err;
            EXPECT_TRUE(Has(r.err, "копия \"" + backup_ + "\" уже есть")) << r.err;
            // Without a copy there is no repair: the damage must still be there, byte for byte.
            EXPECT_EQ(Bytes(table_), damaged.Bytes());
        }
        // Only the link the first case made may end in .tmp; any other such name is a working file
        // not cleared away.
        for (const auto& entry : fs::directory_iterator(dir_.Path()))
            EXPECT_TRUE(entry.path() == c.link || entry.path().extension() != ".tmp") << entry.path() << " left behind";
    }
}

TEST_F(CheckBackupTest, TheCopyHasTheTablesPermissionBitsWhateverTheUmask) {
    const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
    const struct {
        ::mode_t umask;
        // With umask 000 a copy made with default bits would be open to more users than a 0600
        // table. With umask 077 a 0640 table's copy would lose the group's read bit and come out
        // 0600, unless the bits are set after it is made.
        fs::perms table;
    } cases[] = {{000, own}, {022, own}, {077, own | fs::perms::group_read}, {000, own | fs::perms::group_read}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.umask));
        // The copy of the case before would make this repair refuse.
        fs::remove(backup_);
        Damaged().WriteTo(table_);
        fs::permissions(table_, c.table);
        // The umask belongs to the whole process, and RunCli runs inside it, so the old one is put
        // back right after the run, before the checks.
        const ::mode_t old = ::umask(c.umask);
        const auto r = RunCli({"check", table_, "--repair"});
        ::umask(old);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(fs::status(backup_).permissions(), c.table);
    }
}
#endif

// Without links, a copy that is there already is kept, as ever.
TEST_F(CheckBackupTest, AnEarlierCopyIsKept) {
    Damaged().WriteTo(table_);
    testkit::WriteFileBytes(backup_, "earlier");
    const auto r = RunCli({"check", table_, "--repair"});
    // The copy comes first: while its name is taken the repair stops with status 1, and the table
    // stays damaged.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(Bytes(backup_), "earlier");
    EXPECT_EQ(Bytes(table_), Damaged().Bytes());
}

}  // namespace
}  // namespace clitest

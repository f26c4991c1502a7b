// The file layer: what moves, where the position goes, how failures are
// reported, and that a second handle on the same file sees every write.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "file/file.h"
#include "file/file_faults.h"
#include "file/io_error.h"
#include "file/page_buffer.h"
#include "testkit/temp_dir.h"

namespace {

using platform::File;
using platform::IoError;

class FileTest : public ::testing::Test {
protected:
    void SetUp() override { testkit::WriteFileBytes(path_, "0123456789"); }
    testkit::TempDir dir_;
    std::string path_ = dir_.File("data.bin");
};

TEST_F(FileTest, ExistsOnlyForFiles) {
    EXPECT_TRUE(File::Exists(path_));
    EXPECT_FALSE(File::Exists(dir_.File("absent")));
    EXPECT_FALSE(File::Exists(dir_.Path()));
    EXPECT_FALSE(File::Exists(""));
}

TEST_F(FileTest, OpenAndCloseReportByCode) {
    File f;
    EXPECT_NE(f.Open(dir_.File("absent")), 0);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_NE(f.Open(dir_.Path()), 0);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_NE(f.Close(), 0);
    ASSERT_EQ(f.Open(path_), 0);
    EXPECT_NE(f.Open(path_), 0);  // already open
    EXPECT_EQ(f.Close(), 0);
}

TEST_F(FileTest, ReadsAndWritesMoveThePositionAndReportCounts) {
    File f;
    ASSERT_EQ(f.Open(path_), 0);
    char buf[16] = {};
    f.Seek(7);
    EXPECT_EQ(f.Read(buf, 16), 3u);  // short only at the end
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(f.Position(), 10);
    EXPECT_EQ(f.Read(buf, 4), 0u);
    f.Seek(2);
    EXPECT_EQ(f.Write("ab", 2), 2u);
    EXPECT_EQ(f.Position(), 4);
    f.Seek(12);  // writing past the end grows the file
    EXPECT_EQ(f.Write("Z", 1), 1u);
    EXPECT_EQ(f.Size(), 13);
    f.Seek(5);
    f.Truncate();
    EXPECT_EQ(f.Size(), 5);
    f.Close();
    EXPECT_EQ(testkit::ReadFileBytes(path_), "01ab4");
}

TEST_F(FileTest, SecondHandleSeesWritesAtOnce) {
    File a, b;
    ASSERT_EQ(a.Open(path_), 0);
    ASSERT_EQ(b.Open(path_), 0);  // shared: no lock keeps the second one out
    a.Seek(0);
    a.Write("XY", 2);
    char buf[2];
    b.Seek(0);
    ASSERT_EQ(b.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "XY");
}

// Every operation but Open and Close raises an error carrying the system's code.
TEST_F(FileTest, FailuresRaiseIoErrorWithTheSystemCodeAndTheFileName) {
    File closed;
    char buf[4];
    const struct {
        const char* what;
        void (*op)(File&, char*);
    } cases[] = {
        {"seek", [](File& f, char*) { f.Seek(0); }},        {"read", [](File& f, char* b) { f.Read(b, 4); }},
        {"write", [](File& f, char* b) { f.Write(b, 4); }}, {"size", [](File& f, char*) { f.Size(); }},
        {"truncate", [](File& f, char*) { f.Truncate(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.op(closed, buf);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_NE(e.Code(), 0);
            EXPECT_NE(std::string(e.what()).find("Ошибка ввода-вывода"), std::string::npos) << e.what();
        }
    }
    File f;
    ASSERT_EQ(f.Open(path_), 0);
    try {
        f.Seek(-1);
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
#ifdef _WIN32
        EXPECT_EQ(e.Code(), 131);  // ERROR_NEGATIVE_SEEK
#else
        EXPECT_EQ(e.Code(), EINVAL);
#endif
        EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
    }
}

constexpr std::int64_t kFarOffset = 1'000'000'000;

// Two handles, as two processes would have them: the lock of one keeps the
// other waiting until it goes, and a lock far past the data keeps nobody
// from reading (Windows locks are mandatory for the bytes they cover).
TEST_F(FileTest, LocksKeepOtherHandlesWaitingAndNotFromReading) {
    File a, b;
    ASSERT_EQ(a.Open(path_), 0);
    ASSERT_EQ(b.Open(path_), 0);
    EXPECT_FALSE(b.LockedElsewhere(kFarOffset, 1));
    a.Lock(kFarOffset, 1);
    EXPECT_TRUE(b.LockedElsewhere(kFarOffset, 1));
    EXPECT_FALSE(b.LockedElsewhere(kFarOffset + 1, 1));  // only the range locked
    char buf[4];
    b.Seek(0);
    EXPECT_EQ(b.Read(buf, 4), 4u);
    std::atomic<bool> held{false};
    std::thread waiter([&] {
        b.Lock(kFarOffset, 1);
        held = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(held);
    a.Unlock(kFarOffset, 1);
    waiter.join();
    EXPECT_TRUE(held);
    EXPECT_TRUE(a.LockedElsewhere(kFarOffset, 1));
    b.Unlock(kFarOffset, 1);
    EXPECT_FALSE(a.LockedElsewhere(kFarOffset, 1));
}

TEST_F(FileTest, ClosingGivesTheLocksUp) {
    File a, b;
    ASSERT_EQ(a.Open(path_), 0);
    ASSERT_EQ(b.Open(path_), 0);
    a.Lock(kFarOffset, 1);
    EXPECT_EQ(a.Close(), 0);
    EXPECT_FALSE(b.LockedElsewhere(kFarOffset, 1));
}

// Windows (and Wine) refuse to delete an open file or rename another over
// it; a folder with the file in it can be renamed under Wine, as on a share.
TEST_F(FileTest, StillNamedUntilTheNameLeadsElsewhere) {
    namespace fs = std::filesystem;
    const std::string folder = dir_.File("tables");
    fs::create_directory(folder);
    const std::string table = folder + "/phones.dbf";
    testkit::WriteFileBytes(table, "old");
    File f;
    ASSERT_EQ(f.Open(table), 0);
    EXPECT_TRUE(f.StillNamed());
    std::error_code moved;
    fs::rename(folder, dir_.File("moved"), moved);
    if (moved) GTEST_SKIP() << "the folder of an open file cannot be renamed here: " << moved.message();
    EXPECT_FALSE(f.StillNamed());  // no file under the name
    fs::create_directory(folder);
    testkit::WriteFileBytes(table, "new");
    EXPECT_FALSE(f.StillNamed());  // another file under the name
    f.Close();
    ASSERT_EQ(f.Open(table), 0);
    EXPECT_TRUE(f.StillNamed());
}

#ifndef _WIN32
TEST_F(FileTest, NotStillNamedOnceDeletedOrReplaced) {
    File f;
    ASSERT_EQ(f.Open(path_), 0);
    const std::string other = dir_.File("other.bin");
    testkit::WriteFileBytes(other, "replacement");
    std::filesystem::rename(other, path_);
    EXPECT_FALSE(f.StillNamed());
    f.Close();
    ASSERT_EQ(f.Open(path_), 0);
    std::filesystem::remove(path_);
    EXPECT_FALSE(f.StillNamed());
}
#endif

TEST_F(FileTest, StampMovesWithEveryChangeAndIsRecentAfterOne) {
    File f;
    ASSERT_EQ(f.Open(path_), 0);
    const platform::FileStamp before = f.Stamp();
    EXPECT_EQ(before.size, 10);
    EXPECT_EQ(f.Stamp(), before);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the coarsest clock tick
    f.Seek(3);
    f.Write("x", 1);
    const platform::FileStamp after = f.Stamp();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.size, 10);
    EXPECT_TRUE(File::Recent(after));
    // Far enough back (or ahead) in either unit, nanoseconds or 100 ns.
    constexpr std::int64_t kFar = 1'000'000'000'000;
    EXPECT_FALSE(File::Recent({10, after.modified - kFar, after.changed - kFar}));
    EXPECT_TRUE(File::Recent({10, after.modified - kFar, after.changed}));
    EXPECT_TRUE(File::Recent({10, after.modified + kFar, after.changed + kFar}));
}

// The seam's faults: a write that keeps part of its bytes, a cut and a
// lock that fail, and a close that fails but gives the handle up.
class FileFaultTest : public FileTest {
protected:
    void TearDown() override { platform::SetFileFaultHook({}); }
    void FailOnce(platform::FileStep step, int code, std::size_t keep = 0) {
        platform::SetFileFaultHook([=, done = false](platform::FileStep s, std::size_t) mutable {
            if (s != step || done) return platform::FileFault{};
            done = true;
            return platform::FileFault{code, keep};
        });
    }
};

TEST_F(FileFaultTest, FailingStepsRaiseTheirCodeAndLeaveWhatTheSystemWould) {
    File f;
    ASSERT_EQ(f.Open(path_), 0);
    FailOnce(platform::FileStep::Write, ENOSPC, 2);
    f.Seek(8);
    try {
        f.Write("ABCD", 4);
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Code(), ENOSPC);
    }
    EXPECT_EQ(f.Position(), 10);
    FailOnce(platform::FileStep::Truncate, EIO);
    f.Seek(4);
    EXPECT_THROW(f.Truncate(), IoError);
    FailOnce(platform::FileStep::Lock, ENOLCK);
    EXPECT_THROW(f.Lock(kFarOffset, 1), IoError);
    EXPECT_FALSE(f.LockedElsewhere(kFarOffset, 1));
    f.Close();
    EXPECT_EQ(testkit::ReadFileBytes(path_), "01234567AB");
}

#ifdef __linux__
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}
#endif

TEST_F(FileFaultTest, AFailingCloseGivesTheHandleUpOnce) {
#ifdef __linux__
    const std::size_t before = OpenDescriptors();
#endif
    std::size_t closes = 0;
    platform::SetFileFaultHook([&](platform::FileStep s, std::size_t) {
        if (s != platform::FileStep::Close) return platform::FileFault{};
        ++closes;
        return platform::FileFault{EIO, 0};
    });
    {
        File f;
        ASSERT_EQ(f.Open(path_), 0);
        EXPECT_EQ(f.Close(), EIO);
        EXPECT_FALSE(f.IsOpen());
        EXPECT_NE(f.Close(), 0);  // nothing left to close
        EXPECT_THROW(f.Seek(0), IoError);
        platform::SetFileFaultHook({});
        ASSERT_EQ(f.Open(path_), 0);  // the same object opens again
    }
    EXPECT_EQ(closes, 1u);
#ifdef __linux__
    EXPECT_EQ(OpenDescriptors(), before);
#endif
}

TEST(PageBuffer, GrowsKeepingItsContentsAndReleases) {
    platform::PageBuffer buffer;
    buffer.Reserve(10);
    std::string expected;
    for (int i = 0; i < 300000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        *buffer.Extend(1) = c;
        expected += c;
    }
    ASSERT_EQ(buffer.Size(), expected.size());
    EXPECT_EQ(std::string(buffer.Data(), buffer.Size()), expected);
    buffer.Release();
    EXPECT_EQ(buffer.Size(), 0u);
    buffer.Reserve(0);
    EXPECT_NE(buffer.Extend(3), nullptr);
}

// A copy beside a table is made only under a name no one has taken: a
// file or a link there (one to another file, or to none) is refused and
// left as it is, and the file it leads to is neither written nor made.
TEST_F(FileTest, CreateNewLikeRefusesANameThatIsTaken) {
    const std::string other = dir_.File("other.bin");
    testkit::WriteFileBytes(other, "keep");
    const std::string taken = dir_.File("taken.bin");
    testkit::WriteFileBytes(taken, "mine");
    File like;
    ASSERT_EQ(like.OpenToRead(path_), 0);
    File made;
    EXPECT_NE(made.CreateNewLike(taken, like), 0);
    EXPECT_FALSE(made.IsOpen());
    EXPECT_EQ(testkit::ReadFileBytes(taken), "mine");
#ifndef _WIN32
    const struct {
        const char* name;
        std::string target;
    } links[] = {{"to-a-file.bin", other}, {"to-nothing.bin", dir_.File("absent.bin")}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        std::filesystem::create_symlink(link.target, dir_.File(link.name));
        EXPECT_EQ(made.CreateNewLike(dir_.File(link.name), like), EEXIST);
        EXPECT_FALSE(made.IsOpen());
        EXPECT_TRUE(std::filesystem::is_symlink(dir_.File(link.name)));
    }
    EXPECT_EQ(testkit::ReadFileBytes(other), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir_.File("absent.bin")));
#endif
    ASSERT_EQ(made.CreateNewLike(dir_.File("new.bin"), like), 0);
    made.Write("ab", 2);
    EXPECT_EQ(made.Close(), 0);
    EXPECT_EQ(testkit::ReadFileBytes(dir_.File("new.bin")), "ab");
}

#ifndef _WIN32
// The copy is readable by whom the file it copies is, whatever the umask.
TEST_F(FileTest, CreateNewLikeGivesTheModelsPermissionBits) {
    namespace fs = std::filesystem;
    const struct {
        ::mode_t umask;
        fs::perms model;
    } cases[] = {{000, fs::perms::owner_read | fs::perms::owner_write},
                 {022, fs::perms::owner_read | fs::perms::owner_write},
                 {000, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
                 {077, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                           fs::perms::others_read}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        fs::permissions(path_, c.model);
        const ::mode_t old = ::umask(c.umask);
        File like, made;
        ASSERT_EQ(like.OpenToRead(path_), 0);
        const std::string copy = dir_.File("copy" + std::to_string(n++));
        const int code = made.CreateNewLike(copy, like);
        ::umask(old);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(fs::status(copy).permissions(), c.model);
    }
}
#endif

}  // namespace

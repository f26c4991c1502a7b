// The registry file's name holding something other than a plain file: a
// pipe, a device, a socket, a file far too large, and symbolic links to
// files elsewhere. Whatever stands there, the program must neither hang nor
// run out of memory, and a link must stay a link.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "registry/internal/reg_file.h"
#include "registry/registry.h"
#include "registry_fixture.h"
#include "testkit/temp_dir.h"

namespace regtest {
namespace {

namespace fs = std::filesystem;
using platform::Registry;
using platform::RegistryError;

// Runs the registry on settings paths that hold pipes, devices, sockets, oversized files or
// symbolic links, and looks at what stands on the disk afterwards. Cases that might block or use
// up memory run in a child process through RunBounded, and report by exit code and by a message
// file. NotAFile expects the thing to be moved to a .bad name and fresh settings to be written;
// LinkedFile and DamagedBehindLink expect the link to stay and its target to change. Two tests use
// RegFile directly, one to give it a small size bound.
const std::string kAbonix = "\\SOFTWARE\\Norvik\\Abonix";
// Plain UTF-8, while the program writes UTF-16 with a byte order mark, so the bytes show whether
// the file was written anew. A value line appended to it still belongs to the Abonix section, as a
// blank line does not end one.
const std::string kSettings =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\r\n"
    "\"Version\"=\"2.0.0.0\"\r\n\r\n";

// The address space a child may take: enough for the program, far from
// what reading a device without end would take.
constexpr rlim_t kChildMemory = rlim_t{1} << 30;
constexpr auto kChildTime = std::chrono::seconds(20);

class RegistryFileKinds : public RegistryTest {
protected:
    std::string Folder() const { return ConfigFolder() + "/abonix"; }
    void MakeFolder() const { fs::create_directories(Folder()); }

    // Runs `body` in a child process bounded in time and memory; its exit
    // status, or nothing when it had to be killed for taking too long.
    static std::optional<int> RunBounded(const std::function<int()>& body) {
        const pid_t pid = ::fork();
        if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__)
            // Soft and hard limit are set alike, so an unprivileged child cannot raise it again.
            // AddressSanitizer reserves far more address space than this, so the limit is left out
            // under it.
            const rlimit memory{kChildMemory, kChildMemory};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            int code = 99;
            // The child ends with the body's own code, or with 98 when it threw. Letting an
            // exception out would carry the child on into the parent's remaining tests, and _exit
            // leaves without running the exit handlers copied from the parent.
            try {
                code = body();
            } catch (...) {
                code = 98;
            }
            ::_exit(code);
        }
        const auto deadline = std::chrono::steady_clock::now() + kChildTime;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // With WNOHANG the call returns 0 while the child runs and its pid once it has ended.
            // What is returned is the raw wait status, which needs WIFEXITED and WEXITSTATUS to
            // read.
            if (::waitpid(pid, &status, WNOHANG) == pid) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return std::nullopt;
    }

    static void ExpectExitedWith(const std::optional<int>& status, int code) {
        // ASSERT leaves this helper, not the test that called it, so callers must check for
        // themselves before using what the child was to write.
        ASSERT_TRUE(status) << "the child was still running after " << kChildTime.count() << " s";
        EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
        if (WIFEXITED(*status)) {
            EXPECT_EQ(WEXITSTATUS(*status), code);
        }
    }
};

// ----------------------------------------- what is no file is never read

struct NotAFileCase {
    const char* title;
    // Puts the thing at `path`; `elsewhere` is a folder outside the config.
    std::function<void(const std::string& path, const std::string& elsewhere)> make;
    std::string reason;
    fs::file_type keptAs;  // what stands at registry.reg.bad afterwards
};
// Names the case in test listings by its title alone.
void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.title; }

void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

void MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that a zero byte from the cleared address remains after the path.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    // bind creates the socket file, and closing the descriptor does not remove it, so a socket
    // without a listener stays at the path.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    ::close(fd);
}

// A file that holds nothing on the disk yet reads as 64 MiB and a byte.
void MakeHugeFile(const std::string& path) {
    testkit::WriteFileBytes(path, kSettings);
    // 64 << 20 is 67108864, so the file is 67108865 bytes long, one over the bound; this is the
    // length the message must name.
    fs::resize_file(path, (std::uintmax_t{64} << 20) + 1);
}

class NotAFile : public RegistryFileKinds, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotAFile, IsMovedAsideWithoutReadingAndSettingsStartEmpty) {
    const NotAFileCase& c = GetParam();
    MakeFolder();
    testkit::TempDir elsewhere;
    c.make(FilePath(), elsewhere.Path());
    testkit::TempDir scratch;
    // The child has its own copy of the memory, so the recovery message reaches the parent through
    // a file.
    const std::string messageFile = scratch.File("message");

    // As the window's start does it: read the registration, report the
    // recovery, then write.
    const std::optional<int> status = RunBounded([&] {
        Registry reg;
        // Each step has its own exit code, so a failure names the step. Here the key must be
        // absent, as nothing of the old content is taken over.
        if (reg.OpenKey(kAbonix, false)) return 2;
        const std::optional<platform::RegistryRecovery> recovery = reg.TakeRecovery();
        if (!recovery) return 3;
        testkit::WriteFileBytes(messageFile, recovery->Message());
        if (recovery->restKept || recovery->movedTo != FilePath() + ".bad") return 4;
        if (!reg.OpenKey(kAbonix, true)) return 5;
        reg.WriteString("Version", "2.0.0.0");
        return 0;
    });
    ExpectExitedWith(status, 0);

    ASSERT_TRUE(fs::exists(messageFile));
    const std::string message = testkit::ReadFileBytes(messageFile);
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(message.find(FilePath() + ".bad"), std::string::npos) << message;
    EXPECT_NE(message.find("начаты заново"), std::string::npos) << message;
    // The word for a line must be missing: nothing was parsed, so there is no line number to give.
    EXPECT_EQ(message.find("строка"), std::string::npos) << message;

    // symlink_status does not follow links, so this shows that the link itself was moved and not
    // the thing it points to.
    EXPECT_EQ(fs::symlink_status(FilePath() + ".bad").type(), c.keptAs);
    EXPECT_EQ(fs::symlink_status(FilePath()).type(), fs::file_type::regular);
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kAbonix, false));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
    EXPECT_FALSE(reg.TakeRecovery());
}

INSTANTIATE_TEST_SUITE_P(
    Registry, NotAFile,
    ::testing::Values(
        NotAFileCase{"Fifo", [](const std::string& path, const std::string&) { MakeFifo(path); }, "канал (FIFO)",
                     fs::file_type::fifo},
        NotAFileCase{"LinkToDevZero",
                     [](const std::string& path, const std::string&) { fs::create_symlink("/dev/zero", path); },
                     "ссылка на устройство \"/dev/zero\"", fs::file_type::symlink},
        NotAFileCase{"LinkToFifoElsewhere",
                     [](const std::string& path, const std::string& elsewhere) {
                         // The pipe is outside the settings folder, so what ends up under the .bad
                         // name is the link while the pipe stays.
                         MakeFifo(elsewhere + "/pipe");
                         fs::create_symlink(elsewhere + "/pipe", path);
                     },
                     "ссылка на канал (FIFO)", fs::file_type::symlink},
        NotAFileCase{"Socket", [](const std::string& path, const std::string&) { MakeSocket(path); }, "сокет",
                     fs::file_type::socket},
        NotAFileCase{"LargerThan64MiB", [](const std::string& path, const std::string&) { MakeHugeFile(path); },
                     "длина 67108865 байт, а файл настроек не может быть больше 64 МиБ", fs::file_type::regular}),
    TitleOf());

TEST_F(RegistryFileKinds, FileThatWouldOutgrowTheBoundIsNotWritten) {
    MakeFolder();
    testkit::WriteFileBytes(FilePath(), kSettings);
    // The settings on disk take 107 bytes and fit the bound of 1000; the value of 1000 characters
    // breaks it once its name and the header are added.
    platform::reg::RegFile file(FilePath(), 1000);
    try {
        file.Update([](platform::reg::Key& root) {
            root.Ensure({"SOFTWARE", "Norvik", "Abonix"})
                .SetValue("Street", platform::reg::kTypeString, std::string(1000, 'x'));
            return true;
        });
        ADD_FAILURE() << "a file beyond the bound was written";
    } catch (const RegistryError& error) {
        EXPECT_NE(std::string(error.what()).find("не может быть больше 1000 байт"), std::string::npos) << error.what();
    }
    EXPECT_EQ(testkit::ReadFileBytes(FilePath()), kSettings);
    EXPECT_FALSE(fs::exists(FilePath() + ".tmp"));
}

// A system error reads as the plain reason with the code's name, as the
// file layer's errors do, not as the code and the system's English text.
TEST_F(RegistryFileKinds, ALinkThatLeadsInACircleIsToldInPlainWords) {
    MakeFolder();
    fs::create_symlink(FilePath(), FilePath());
    platform::reg::RegFile file(FilePath());
    try {
        file.Update([](platform::reg::Key& root) {
            root.Ensure({"SOFTWARE", "Norvik", "Abonix"}).SetValue("Version", platform::reg::kTypeString, "2.0.0.0");
            return true;
        });
        ADD_FAILURE() << "a circle of links was written through";
    } catch (const RegistryError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("(ELOOP)"), std::string::npos) << what;
        // The name must not come after the bare number; where ELOOP is 40, the text 40 (ELOOP)
        // would fail here.
        EXPECT_EQ(what.find(std::to_string(ELOOP) + " (ELOOP)"), std::string::npos) << what;
    }
    EXPECT_TRUE(fs::is_symlink(FilePath()));
}

TEST_F(RegistryFileKinds, PipeAtTheLockIsAnErrorNotAWait) {
    MakeFolder();
    // Opening a pipe normally blocks until its other end is opened, which is why the attempt runs
    // in the bounded child.
    MakeFifo(FilePath() + ".lock");
    testkit::TempDir scratch;
    const std::string messageFile = scratch.File("message");
    const std::optional<int> status = RunBounded([&] {
        Registry reg;
        try {
            reg.OpenKey(kAbonix, true);
        } catch (const RegistryError& error) {
            testkit::WriteFileBytes(messageFile, error.what());
            return 0;
        }
        return 2;
    });
    ExpectExitedWith(status, 0);
    ASSERT_TRUE(fs::exists(messageFile));
    const std::string message = testkit::ReadFileBytes(messageFile);
    EXPECT_NE(message.find("файл блокировки"), std::string::npos) << message;
    EXPECT_NE(message.find("канал (FIFO), а не обычный файл"), std::string::npos) << message;
    EXPECT_TRUE(fs::is_fifo(FilePath() + ".lock"));
    // Without the lock nothing may be written: the pipe stays where it is, unlike one at the
    // settings path, and no settings file appears.
    EXPECT_FALSE(fs::exists(FilePath()));
}

// ------------------------------------------ a link to a file is followed

struct LinkCase {
    const char* title;
    // Makes the link at `path` to a file it returns, which holds `bytes`.
    using Maker = std::string(const std::string& path, const std::string& elsewhere, const std::string& bytes);
    std::function<Maker> make;
};
// Names the case in test listings by its title alone.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.title; }

// The order matters, since DamagedBehindLink takes the first entry, the absolute link.
const LinkCase kLinks[] = {
    {"Absolute",
     [](const std::string& path, const std::string& elsewhere, const std::string& bytes) {
         testkit::WriteFileBytes(elsewhere + "/settings.reg", bytes);
         fs::create_symlink(elsewhere + "/settings.reg", path);
         return elsewhere + "/settings.reg";
     }},
    {"Relative",
     [](const std::string& path, const std::string&, const std::string& bytes) {
         // Two steps up from the file is the config folder, so the target is in real beside
         // abonix. The link text ../real/settings.reg is resolved from the link's own folder.
         const std::string real = fs::path(path).parent_path().parent_path().string() + "/real";
         fs::create_directories(real);
         testkit::WriteFileBytes(real + "/settings.reg", bytes);
         fs::create_symlink("../real/settings.reg", path);
         return real + "/settings.reg";
     }},
    {"ChainOfTwo",
     [](const std::string& path, const std::string& elsewhere, const std::string& bytes) {
         fs::create_directories(elsewhere + "/deeper");
         testkit::WriteFileBytes(elsewhere + "/deeper/settings.reg", bytes);
         fs::create_symlink("deeper/settings.reg", elsewhere + "/link");
         fs::create_symlink(elsewhere + "/link", path);
         return elsewhere + "/deeper/settings.reg";
     }},
};

class LinkedFile : public RegistryFileKinds, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedFile, IsReadAndTheFileItNamesIsWhatChanges) {
    MakeFolder();
    testkit::TempDir elsewhere;
    const std::string target = GetParam().make(FilePath(), elsewhere.Path(), kSettings);
    // Kept to show later that the link was neither replaced nor rewritten with a resolved path.
    const fs::path linkText = fs::read_symlink(FilePath());

    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kAbonix, false));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
    reg.WriteString("Version", "2.0.0.1");

    // Renaming a new file onto the link's own path would put a plain file in its place and leave
    // the target with the old version.
    ASSERT_TRUE(fs::is_symlink(FilePath()));
    EXPECT_EQ(fs::read_symlink(FilePath()), linkText);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    const std::string text = FromUtf16LeWithBom(testkit::ReadFileBytes(target));
    EXPECT_NE(text.find("\"Version\"=\"2.0.0.1\""), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(fs::symlink_status(target + ".tmp")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(FilePath() + ".tmp")));
    Registry fresh;
    ASSERT_TRUE(fresh.OpenKey(kAbonix, false));
    EXPECT_EQ(fresh.ReadString("Version"), "2.0.0.1");
    EXPECT_FALSE(fresh.TakeRecovery());
}

INSTANTIATE_TEST_SUITE_P(Registry, LinkedFile, ::testing::ValuesIn(kLinks), TitleOf());

TEST_F(RegistryFileKinds, LinkToAFileNotYetThereMakesThatFile) {
    MakeFolder();
    testkit::TempDir elsewhere;
    const std::string target = elsewhere.File("settings.reg");
    // A link may be made before its target exists. Opening with false then gives false rather than
    // an error, and opening with true and writing makes the target.
    fs::create_symlink(target, FilePath());
    Registry reg;
    EXPECT_FALSE(reg.OpenKey(kAbonix, false));
    ASSERT_TRUE(reg.OpenKey(kAbonix, true));
    reg.WriteString("Version", "2.0.0.0");
    EXPECT_TRUE(fs::is_symlink(FilePath()));
    const std::string text = FromUtf16LeWithBom(testkit::ReadFileBytes(target));
    EXPECT_NE(text.find("\"Version\"=\"2.0.0.0\""), std::string::npos) << text;
}

// A damaged file behind a link is moved aside beside itself, and the link
// then names the file written anew.
struct DamagedBehindLinkCase {
    const char* title;
    std::string bytes;
    bool restKept;
};
// Names the case in test listings by its title alone.
void PrintTo(const DamagedBehindLinkCase& c, std::ostream* os) { *os << c.title; }

class DamagedBehindLink : public RegistryFileKinds, public ::testing::WithParamInterface<DamagedBehindLinkCase> {};

TEST_P(DamagedBehindLink, IsMovedAsideBesideItselfAndTheLinkStays) {
    const DamagedBehindLinkCase& c = GetParam();
    MakeFolder();
    testkit::TempDir elsewhere;
    const std::string target = kLinks[0].make(FilePath(), elsewhere.Path(), c.bytes);

    Registry reg;
    // The key opens exactly when the rest of the file was kept, so the same flag serves as the
    // expected answer.
    EXPECT_EQ(reg.OpenKey(kAbonix, false), c.restKept);
    const std::optional<platform::RegistryRecovery> recovery = reg.TakeRecovery();
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->restKept, c.restKept);
    EXPECT_EQ(recovery->movedTo, target + ".bad");
    EXPECT_EQ(testkit::ReadFileBytes(target + ".bad"), c.bytes);
    // The damaged file is kept beside the target; a .bad file next to the link would mean that the
    // link was moved.
    EXPECT_FALSE(fs::exists(fs::symlink_status(FilePath() + ".bad")));

    ASSERT_TRUE(reg.OpenKey(kAbonix, true));
    reg.WriteString("Version", "2.0.0.1");
    EXPECT_TRUE(fs::is_symlink(FilePath()));
    const std::string text = FromUtf16LeWithBom(testkit::ReadFileBytes(target));
    EXPECT_NE(text.find("\"Version\"=\"2.0.0.1\""), std::string::npos) << text;
    EXPECT_FALSE(Registry().TakeRecovery());
}

// The first text has no header and is refused whole. The second adds a value with an unclosed
// quote to good settings, so that one line is lost and Version is kept.
INSTANTIATE_TEST_SUITE_P(Registry, DamagedBehindLink,
                         ::testing::Values(DamagedBehindLinkCase{"Unreadable", "no registry file", false},
                                           DamagedBehindLinkCase{"PartlyReadable", kSettings + "\"y\"=\"2\r\n", true}),
                         TitleOf());

}  // namespace
}  // namespace regtest

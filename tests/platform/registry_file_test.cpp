// The registry file of systems without a registry: its text, regedit's
// exports, sharing between running copies, crashes and unreadable files.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/reg_file.h"
#include "platform/registry.h"
#include "registry_fixture.h"
#include "testkit/temp_dir.h"

namespace regtest {
namespace {

namespace fs = std::filesystem;
using platform::Registry;
using platform::RegistryError;

// Gives the bytes of a regedit export: the mark FF FE, then each unit with its low byte first, and
// no terminating zero.
std::string Utf16LeWithBom(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Adds access to the file behind the registry's back and child processes to the base fixture. The
// base's SetUp names the temporary folder before a test body runs, so a Registry made in the body
// uses that folder's file.
class RegistryFile : public RegistryTest {
protected:
    void Put(const std::string& bytes) const {
        // The folder has to be made here, since a test may call this before any Registry has
        // written something.
        fs::create_directories(ConfigFolder() + "/abonix");
        testkit::WriteFileBytes(FilePath(), bytes);
    }
    std::string Text() const { return testkit::ReadFileBytes(FilePath()); }

    // Runs `body` in a child process; its exit status.
    template <typename Body>
    static pid_t Spawn(Body body) {
        // The parent gets the child's process id at once and can start more children; WaitFor
        // collects the status later.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child must end in _exit and never return: otherwise it would carry on with the
            // test program as a second copy and flush output buffers inherited from the parent. An
            // exception turns into exit status 1.
            try {
                body();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        return pid;
    }
    static int WaitFor(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // This is the raw wait status, to be taken apart with WIFEXITED, WEXITSTATUS, WIFSIGNALED
        // and WTERMSIG, not the exit code itself.
        return status;
    }
};

TEST_F(RegistryFile, IsRegeditTextWithOneSectionPerKeyInFirstSpelling) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
    reg.WriteString("Version", "2.0.0.0");
    reg.WriteBinaryData("Option", "\x01\x00\x00\x00", 4);
    ASSERT_TRUE(reg.OpenKey("\\Software\\norvik\\Телефонный справочник", true));
    reg.WriteString("Имя базы данных", "C:\\Базы\\тел.dbf");
    // Opening the first key again in a third spelling must lead to the same section, and writing
    // "version" must replace "Version" in place without adding a value.
    ASSERT_TRUE(reg.OpenKey("\\software\\NORVIK\\abonix", false));
    reg.WriteString("version", "2.0.0.1");
    EXPECT_EQ(Text(), Crlf("Windows Registry Editor Version 5.00\n"
                           "\n"
                           "[HKEY_CURRENT_USER\\SOFTWARE]\n"
                           "\n"
                           "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik]\n"
                           "\n"
                           "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\n"
                           "\"Version\"=\"2.0.0.1\"\n"
                           "\"Option\"=hex:01,00,00,00\n"
                           "\n"
                           "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Телефонный справочник]\n"
                           "\"Имя базы данных\"=\"C:\\\\Базы\\\\тел.dbf\"\n"
                           "\n"));
    // A finished write leaves no temporary file beside the registry.
    EXPECT_FALSE(fs::exists(FilePath() + ".tmp"));
}

TEST_F(RegistryFile, ReadsRegeditUtf16ExportAndRewritesItInUtf8) {
    std::u16string idBase = u"\"IDBase\"=hex:";
    for (int i = 0; i < 336; ++i) {
        static constexpr char16_t kDigits[] = u"0123456789abcdef";
        // The line breaks after every 25 bytes, behind the comma already written. Byte i is i * 7
        // modulo 256, so byte 25 is 175 and starts the second line as af, and byte 37 is 259 - 256
        // = 3, written 03.
        if (i > 0 && i % 25 == 0) idBase += u"\\\r\n  ";
        idBase += kDigits[(i * 7 & 0xFF) >> 4];
        idBase += kDigits[i * 7 & 0xF];
        if (i < 335) idBase += u",";
    }
    Put(Utf16LeWithBom(u"Windows Registry Editor Version 5.00\r\n\r\n"
                       u"[HKEY_CURRENT_USER\\Software\\Norvik]\r\n\r\n"
                       u"[HKEY_CURRENT_USER\\Software\\Norvik\\Abonix]\r\n"
                       u"\"Version\"=\"2.0.0.0\"\r\n" +
                       idBase +
                       u"\r\n\"Street\"=\"\\\"Ленина, 5\\\",Мира\"\r\n\r\n"
                       u"[HKEY_CURRENT_USER\\Software\\Norvik\\Телефонный справочник]\r\n"
                       u"\"Имя базы данных\"=\"D:\\\\Справочник\\\\base.dbf\"\r\n\r\n"));
    std::string expected(336, '\0');
    // The same formula computed directly, without the detour through hex digits, so the comparison
    // checks the unwrapping and the digits.
    for (int i = 0; i < 336; ++i) expected[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 & 0xFF);

    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    std::string block(336, '\0');
    EXPECT_EQ(reg.ReadBinaryData("IDBase", block.data(), block.size()), 336u);
    EXPECT_EQ(block, expected);
    EXPECT_EQ(reg.ReadString("Street"), "\"Ленина, 5\",Мира");
    reg.WriteString("Version", "2.0.0.0 ");  // any change rewrites the file
    // The header is 36 characters long. A file still in UTF-16 would begin with its mark and have
    // two bytes for each character, so a match at the very start shows UTF-8 without a mark.
    EXPECT_EQ(Text().substr(0, 36), "Windows Registry Editor Version 5.00");

    // A second accessor reads the rewritten file, where the keys and values that the write did not
    // touch must have survived.
    Registry again;
    ASSERT_TRUE(again.OpenKey("\\Software\\Norvik\\Телефонный справочник", false));
    EXPECT_EQ(again.ReadString("Имя базы данных"), "D:\\Справочник\\base.dbf");
    ASSERT_TRUE(again.OpenKey("\\Software\\Norvik\\Abonix", false));
    // Cleared first, so that the bytes of the earlier read cannot make the comparison pass.
    block.assign(336, '\0');
    again.ReadBinaryData("IDBase", block.data(), block.size());
    EXPECT_EQ(block, expected);
    EXPECT_FALSE(again.TakeRecovery());
}

TEST_F(RegistryFile, ReadsFileAPersonWrote) {
    // Tries what regedit does not write itself: a comment before the header, spaces around the
    // equals sign and a space between hex bytes.
    Put("; the phone book's settings\n"
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\n"
        "\"Version\" = \"2.0.0.0\"\n"
        "\"Option\"=hex:01,00,00,00, 02,00,00,00\n");
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
    unsigned char option[32] = {};
    // The result is the number of bytes stored, 8, not the 32 the buffer has room for.
    EXPECT_EQ(reg.ReadBinaryData("Option", option, sizeof option), 8u);
    EXPECT_EQ(option[4], 2);
}

TEST_F(RegistryFile, ReadingWritesNothing) {
    Registry reg;
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\Norvik\\Abonix"));
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    // Deleting a key that is not there reports false and must not write an empty registry either.
    EXPECT_FALSE(reg.DeleteKey("\\Software\\Norvik\\Телефонный справочник"));
    // No key is open at this point, and the read gives an empty string instead of throwing.
    EXPECT_EQ(reg.ReadString("Version"), "");
    // Not even the abonix folder may appear.
    EXPECT_TRUE(fs::is_empty(ConfigFolder()));
}

TEST_F(RegistryFile, LivesInHomeConfigWhenXdgIsUnsetOrRelative) {
    testkit::TempDir home;
    // Copied into a string before setenv runs, since that may invalidate the pointer getenv
    // returned.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.Path().c_str(), 1);
    // A null entry stands for an unset variable. The cast gives both entries the same type; with a
    // bare nullptr the list's type could not be deduced.
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/config"}) {
        if (xdg) {
            ::setenv("XDG_CONFIG_HOME", xdg, 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\K", true));
        // Each round writes a value of its own name, so finding both in one file below shows that
        // both rounds used it and that the second kept the first's value.
        reg.WriteString(xdg ? "Relative" : "Unset", "1");
    }
    ::setenv("HOME", oldHome.c_str(), 1);
    const std::string text = testkit::ReadFileBytes(home.Path() + "/.config/abonix/registry.reg");
    EXPECT_NE(text.find("\"Unset\"=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Relative\"=\"1\""), std::string::npos) << text;
    // A relative folder taken at its word would have appeared in the working directory.
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(RegistryFile, NamesThatWouldBreakTheFileAreRefused) {
    Registry reg;
    EXPECT_THROW(reg.OpenKey("\\Bad\nKey", true), RegistryError);
    // A key must be open before the names are tried, because a write without one throws the same
    // exception type.
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    EXPECT_THROW(reg.WriteString("Bad\nName", "1"), RegistryError);
    // These bytes are not valid UTF-8. Written as they are, they would make the whole file
    // unreadable at the next start, not just this value.
    EXPECT_THROW(reg.WriteString("\xCC\xE8\xF0", "1"), RegistryError);
}

TEST_F(RegistryFile, FolderInPlaceOfFileIsAnErrorNotALoss) {
    fs::create_directories(FilePath() + "/inside");
    Registry reg;
    // A folder cannot be read as a registry file, but it is not treated as a damaged one either:
    // the open throws, and nothing is moved aside.
    EXPECT_THROW(reg.OpenKey("\\K", false), RegistryError);
    EXPECT_TRUE(fs::exists(FilePath() + "/inside"));
}

// ------------------------------------------------------- unreadable files

struct CorruptCase {
    const char* title;
    std::string bytes;
    int line;
    std::string reason;
};
// Names the case in test listings by its title alone.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.title; }

// RegistryFile already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in Test a second time.
class CorruptFiles : public RegistryFile, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFiles, AreMovedAsideWithReasonAndRegistryStartsEmpty) {
    const CorruptCase& c = GetParam();
    Put(c.bytes);
    Registry reg;
    // The damaged file does not make the open fail with an exception: the key is simply not there.
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));

    const std::optional<platform::RegistryRecovery> recovery = reg.TakeRecovery();
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->file, FilePath());
    EXPECT_EQ(recovery->movedTo, FilePath() + ".bad");
    EXPECT_EQ(recovery->line, c.line);
    EXPECT_NE(recovery->reason.find(c.reason), std::string::npos) << recovery->reason;
    const std::string message = recovery->Message();
    EXPECT_NE(message.find(FilePath() + ".bad"), std::string::npos) << message;
    EXPECT_NE(message.find("строка " + std::to_string(c.line)), std::string::npos) << message;
    // The report is handed out once; asking again gives nothing, so the user is not told twice.
    EXPECT_FALSE(reg.TakeRecovery());

    // The file set aside keeps its bytes unchanged, and the next write starts a new file under the
    // old name.
    EXPECT_EQ(testkit::ReadFileBytes(FilePath() + ".bad"), c.bytes);
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
    reg.WriteString("Version", "2.0.0.0");
    Registry fresh;
    ASSERT_TRUE(fresh.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_EQ(fresh.ReadString("Version"), "2.0.0.0");
    EXPECT_FALSE(fresh.TakeRecovery());
}

INSTANTIATE_TEST_SUITE_P(
    Registry, CorruptFiles,
    ::testing::Values(
        CorruptCase{"Garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), 1, "нулевой"},
        CorruptCase{"CutInMiddleOfValue",
                    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"IDBase\"=hex:01,02,\\\r\n",
                    5, "обрывается"},
        CorruptCase{"HandEditMistake",
                    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\"y\"=\"2\n", 5,
                    "кавычки"},
        CorruptCase{"BadUtf16", Utf16LeWithBom(u"Windows Registry Editor Version 5.00\r\n") + std::string("\x00\xD8", 2), 2,
                    "UTF-16"}),
    TitleOf());

TEST_F(RegistryFile, OlderBadFilesAreKept) {
    for (const std::string bytes : {"first bad", "second bad", "third bad"}) {
        Put(bytes);
        Registry reg;
        ASSERT_TRUE(reg.TakeRecovery());
    }
    EXPECT_EQ(testkit::ReadFileBytes(FilePath() + ".bad"), "first bad");
    EXPECT_EQ(testkit::ReadFileBytes(FilePath() + ".bad.2"), "second bad");
    EXPECT_EQ(testkit::ReadFileBytes(FilePath() + ".bad.3"), "third bad");
}

// ------------------------------------------------ several running copies

TEST_F(RegistryFile, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kEach = 40;
    {
        // The key is created before the children start, so they can open it without creating it.
        Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
    }
    std::vector<pid_t> writers;
    for (const char* prefix : {"A", "B"}) {
        // The prefix is captured by value; kEach needs no capture because it is a constant
        // expression. Exit status 2 tells a missing key from an exception, which gives 1.
        writers.push_back(Spawn([prefix] {
            Registry reg;
            if (!reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false)) ::_exit(2);
            for (int i = 0; i < kEach; ++i) {
                const std::string name = prefix + std::to_string(i);
                // Each process makes 80 writes, all to the same file. A writer saving a copy read
                // before the other's latest change would drop that change, and its name would be
                // missing below.
                reg.WriteString(name, name);
                const unsigned char byte = static_cast<unsigned char>(i);
                reg.WriteBinaryData("Bin" + name, &byte, 1);
            }
        }));
    }
    // Both writers must have ended before the file is checked.
    for (pid_t pid : writers) {
        const int status = WaitFor(pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kEach; ++i) {
            const std::string name = prefix + std::to_string(i);
            EXPECT_EQ(reg.ReadString(name), name);
            // Starts at a value that no i below 40 can equal, so a read that stores nothing is
            // noticed.
            unsigned char byte = 0xFF;
            EXPECT_EQ(reg.ReadBinaryData("Bin" + name, &byte, 1), 1u);
            EXPECT_EQ(byte, i);
        }
    }
}

TEST_F(RegistryFile, WriterKilledBeforeRenameLeavesOldFile) {
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
        reg.WriteString("Version", "2.0.0.0");
    }
    const std::string before = Text();
    const pid_t writer = Spawn([this] {
        // The child uses the file class directly to stop between the two steps of a save: the
        // temporary file is written, the rename never comes, and the lock is still held when the
        // process dies.
        platform::reg::RegFile file(FilePath());
        const platform::reg::RegFile::Lock lock = file.LockExclusive();
        file.WriteTemporary("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\New]\r\n");
        ::raise(SIGKILL);
    });
    const int status = WaitFor(writer);
    // Checks that the child got as far as the signal; an exception before it would have ended in
    // an ordinary exit.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    EXPECT_EQ(Text(), before);
    Registry reg;
    EXPECT_FALSE(reg.KeyExists("\\New"));
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
    reg.WriteString("Version", "2.0.0.1");  // the dead writer's lock is gone with it
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.1");
    // The temporary file held a valid registry with the key New. Its absence, even after another
    // write, shows that the leftover was neither read nor renamed into place.
    EXPECT_FALSE(reg.KeyExists("\\New"));
    EXPECT_FALSE(reg.TakeRecovery());
}

}  // namespace
}  // namespace regtest

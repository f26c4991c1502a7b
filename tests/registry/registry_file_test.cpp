// The registry file of systems without a registry: its text, regedit's
// exports, sharing between running copies, crashes and unreadable files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "registry/internal/reg_file.h"
#include "registry/registry.h"
#include "registry_fixture.h"
#include "testkit/temp_dir.h"

namespace regtest {
namespace {

namespace fs = std::filesystem;
using platform::Registry;
using platform::RegistryError;

// Works beneath and beside Registry: Put lays raw bytes where Registry will look, Bytes and Text
// show what it left there. Spawn and WaitFor go together for the tests that need a second process,
// each started child being waited for once.
class RegistryFile : public RegistryTest {
protected:
    // Makes the folder first, since a test may call this before any Registry has created it. The
    // bytes go in as given, so each test picks its own encoding, byte order mark and line ends.
    void Put(const std::string& bytes) const {
        fs::create_directories(ConfigFolder() + "/abonix");
        testkit::WriteFileBytes(FilePath(), bytes);
    }
    std::string Bytes() const { return testkit::ReadFileBytes(FilePath()); }
    // The file's text; the file must be in UTF-16LE, as regedit reads it.
    std::string Text() const { return FromUtf16LeWithBom(Bytes()); }

    // Runs `body` in a child process; its exit status.
    template <typename Body>
    static pid_t Spawn(Body body) {
        // The parent gets the child's pid at once and goes on without waiting, so several children
        // can run together; the status comes later from WaitFor. The child must leave through
        // _exit, or it would return into the test runner and carry on with the remaining tests as
        // a second copy.
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                body();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        return pid;
    }
    // Gives the raw status of waitpid, not an exit code. Callers take it apart with WIFEXITED and
    // WEXITSTATUS, or with WIFSIGNALED and WTERMSIG for a killed child.
    static int WaitFor(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
};

// Opens one key in three mixes of case. Names match without regard to case, but the file keeps the
// spelling that came first, for keys and for values alike.
TEST_F(RegistryFile, IsRegeditTextWithOneSectionPerKeyInFirstSpelling) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
    reg.WriteString("Version", "2.0.0.0");
    // The length is passed apart from the data because the block holds zero bytes, which would end
    // it if it were taken as a C string.
    reg.WriteBinaryData("Option", "\x01\x00\x00\x00", 4);
    ASSERT_TRUE(reg.OpenKey("\\Software\\norvik\\Телефонный справочник", true));
    reg.WriteString("Имя базы данных", "C:\\Базы\\тел.dbf");
    ASSERT_TRUE(reg.OpenKey("\\software\\NORVIK\\abonix", false));
    // Replaces the value "Version" where it stands: the expected text has it still first in its
    // section and with its capital letter.
    reg.WriteString("version", "2.0.0.1");
    // Parent keys get sections of their own even though they hold no values. Backslashes are
    // doubled inside quoted values but stay single in section names.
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
    EXPECT_FALSE(fs::exists(FilePath() + ".tmp"));
}

// Covers a long hex value broken over lines, quotes and a comma inside a string, and Cyrillic
// names. All of it must survive both the first reading and the rewrite that follows.
TEST_F(RegistryFile, ReadsRegeditUtf16ExportAndRewritesItSo) {
    std::u16string idBase = u"\"IDBase\"=hex:";
    // Byte i is i * 7 modulo 256: for i = 37 that is 259, so 3, written "03". A backslash and a
    // new line come before every 25th byte, which spreads the 336 bytes over 14 lines, and the
    // last byte has no comma after it.
    for (int i = 0; i < 336; ++i) {
        static constexpr char16_t kDigits[] = u"0123456789abcdef";
        if (i > 0 && i % 25 == 0) idBase += u"\\\r\n  ";
        idBase += kDigits[(i * 7 & 0xFF) >> 4];
        idBase += kDigits[i * 7 & 0xF];
        if (i < 335) idBase += u",";
    }
    Put(
        Utf16LeWithBom(u"Windows Registry Editor Version 5.00\r\n\r\n"
                       u"[HKEY_CURRENT_USER\\Software\\Norvik]\r\n\r\n"
                       u"[HKEY_CURRENT_USER\\Software\\Norvik\\Abonix]\r\n"
                       u"\"Version\"=\"2.0.0.0\"\r\n" +
                       idBase +
                       u"\r\n\"Street\"=\"\\\"Ленина, 5\\\",Мира\"\r\n\r\n"
                       u"[HKEY_CURRENT_USER\\Software\\Norvik\\Телефонный справочник]\r\n"
                       u"\"Имя базы данных\"=\"D:\\\\Справочник\\\\base.dbf\"\r\n\r\n"));
    // The same formula as in the hex text, so a byte lost or doubled at a line break would shift
    // all that follow and show up in the comparison.
    std::string expected(336, '\0');
    for (int i = 0; i < 336; ++i) expected[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 & 0xFF);

    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    std::string block(336, '\0');
    EXPECT_EQ(reg.ReadBinaryData("IDBase", block.data(), block.size()), 336u);
    EXPECT_EQ(block, expected);
    EXPECT_EQ(reg.ReadString("Street"), "\"Ленина, 5\",Мира");
    reg.WriteString("Version", "2.0.0.0 ");  // any change rewrites the file
    // The quotes inside the value must be escaped again on writing, or the next reader would take
    // the first of them for the end of the string.
    EXPECT_NE(Text().find("\"Street\"=\"\\\"Ленина, 5\\\",Мира\""), std::string::npos) << Text();

    // A second Registry has nothing in memory from the first, so what it returns comes from the
    // rewritten file.
    Registry again;
    ASSERT_TRUE(again.OpenKey("\\Software\\Norvik\\Телефонный справочник", false));
    EXPECT_EQ(again.ReadString("Имя базы данных"), "D:\\Справочник\\base.dbf");
    ASSERT_TRUE(again.OpenKey("\\Software\\Norvik\\Abonix", false));
    // Cleared so that the bytes left by the first reading cannot make the comparison succeed.
    block.assign(336, '\0');
    again.ReadBinaryData("IDBase", block.data(), block.size());
    EXPECT_EQ(block, expected);
    EXPECT_FALSE(again.TakeRecovery());
}

// Looser than an export in several ways: no byte order mark, bare line feeds, a comment above the
// header, no blank lines, blanks around the equals sign and one after a comma in the hex.
TEST_F(RegistryFile, ReadsFileAPersonWrote) {
    Put("; the phone book's settings\n"
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\n"
        "\"Version\" = \"2.0.0.0\"\n"
        "\"Option\"=hex:01,00,00,00, 02,00,00,00\n");
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
    unsigned char option[32] = {};
    // The result is the stored length, 8, not the buffer's 32. Index 4 is the first byte after the
    // blank in the hex, so the value 2 there shows that the blank was skipped without shifting
    // anything.
    EXPECT_EQ(reg.ReadBinaryData("Option", option, sizeof option), 8u);
    EXPECT_EQ(option[4], 2);
}

// Looking for, opening without creating, and deleting a key that is not there each return false,
// and a string read with no key open is empty. None of them may leave even a folder or a lock file
// behind, hence the check that the whole configuration folder is empty.
TEST_F(RegistryFile, ReadingWritesNothing) {
    Registry reg;
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\Norvik\\Abonix"));
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_FALSE(reg.DeleteKey("\\Software\\Norvik\\Телефонный справочник"));
    EXPECT_EQ(reg.ReadString("Version"), "");
    EXPECT_TRUE(fs::is_empty(ConfigFolder()));
}

TEST_F(RegistryFile, LivesInHomeConfigWhenXdgIsUnsetOrRelative) {
    testkit::TempDir home;
    // Copied into a string before setenv, because the pointer from getenv may no longer be valid
    // once the variable is changed.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.Path().c_str(), 1);
    // Both rounds must end up in the same file under HOME. Each writes a value of its own name, so
    // the file read afterwards shows which round went elsewhere, and the second round must also
    // keep what the first one wrote.
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/config"}) {
        if (xdg) {
            ::setenv("XDG_CONFIG_HOME", xdg, 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\K", true));
        reg.WriteString(xdg ? "Relative" : "Unset", "1");
    }
    ::setenv("HOME", oldHome.c_str(), 1);
    const std::string text = FromUtf16LeWithBom(testkit::ReadFileBytes(home.Path() + "/.config/abonix/registry.reg"));
    EXPECT_NE(text.find("\"Unset\"=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Relative\"=\"1\""), std::string::npos) << text;
    // A relative path taken literally would have made this folder in the current directory.
    EXPECT_FALSE(fs::exists("relative"));
}

// A line feed in a name would split its line in the file and spoil what is read back, so the call
// throws instead of writing it.
TEST_F(RegistryFile, NamesThatWouldBreakTheFileAreRefused) {
    Registry reg;
    EXPECT_THROW(reg.OpenKey("\\Bad\nKey", true), RegistryError);
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    EXPECT_THROW(reg.WriteString("Bad\nName", "1"), RegistryError);
    // These bytes are not valid UTF-8: 0xCC opens a two-byte sequence, but 0xE8 cannot continue
    // one. Such a name has no UTF-16 form to put in the file.
    EXPECT_THROW(reg.WriteString("\xCC\xE8\xF0", "1"), RegistryError);
}

TEST_F(RegistryFile, FolderInPlaceOfFileIsAnErrorNotALoss) {
    // The inner folder makes the directory non-empty and serves as the witness that nothing was
    // moved or removed. Unlike an unreadable file, a folder is not put aside as ".bad"; even
    // opening without creating throws.
    fs::create_directories(FilePath() + "/inside");
    Registry reg;
    EXPECT_THROW(reg.OpenKey("\\K", false), RegistryError);
    EXPECT_TRUE(fs::exists(FilePath() + "/inside"));
}

// ------------------------------------------------------- unreadable files

struct CorruptCase {
    const char* title;
    // Cases with zero bytes are built with an explicit length, 10 for "Garbage", because a plain
    // literal would end at the first zero. That literal is also split after \x7f, since the E that
    // follows would be read as another hex digit.
    std::string bytes;
    // Counted from 1, and compared both with the recovery's field and with the number in its
    // message.
    int line;
    // Only a fragment that the reason must contain, so the rest of the wording can change without
    // breaking the test.
    std::string reason;
};
// Names the case in test listings by its title alone.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.title; }

class CorruptFiles : public RegistryFile, public ::testing::WithParamInterface<CorruptCase> {};

// Follows one recovery from end to end: the bad file is found on first use, moved aside byte for
// byte and reported once, and after that the same Registry can create keys and write as if there
// had been no file.
TEST_P(CorruptFiles, AreMovedAsideWithReasonAndRegistryStartsEmpty) {
    const CorruptCase& c = GetParam();
    Put(c.bytes);
    Registry reg;
    // False rather than an exception: a file that cannot be read counts as an empty registry, so
    // the key is simply missing.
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
    // The report is handed over once; a second call finds nothing, so a program asking again would
    // not repeat the message.
    EXPECT_FALSE(reg.TakeRecovery());

    EXPECT_EQ(testkit::ReadFileBytes(FilePath() + ".bad"), c.bytes);
    EXPECT_FALSE(recovery->restKept);
    EXPECT_NE(message.find("начаты заново"), std::string::npos) << message;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
    reg.WriteString("Version", "2.0.0.0");
    // Reads the newly written file from the start, which shows that it is well formed and raises
    // no recovery of its own.
    Registry fresh;
    ASSERT_TRUE(fresh.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_EQ(fresh.ReadString("Version"), "2.0.0.0");
    EXPECT_FALSE(fresh.TakeRecovery());
}

// Files regedit would import nothing from.
INSTANTIATE_TEST_SUITE_P(
    Registry, CorruptFiles,
    ::testing::Values(
        CorruptCase{"Garbage",
                    std::string("\x7f"
                                "ELF\x02\x01\x01\0\0\0",
                                10),
                    1, "нулевой"},
        CorruptCase{"HeaderOfOtherVersion",
                    "REGEDIT5\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\r\n\"Version\"=\"2.0.0.0\"\r\n", 1,
                    "REGEDIT4"},
        CorruptCase{"TextBeforeHeader",
                    "settings\nWindows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\n",
                    1, "Windows Registry Editor Version 5.00"},
        CorruptCase{"Utf16BigEndian", std::string("\xFE\xFF\0W\0i", 6), 1, "UTF-16BE"}),
    TitleOf());

// ----------------------------------------------- partly readable files

struct PartlyReadableCase {
    const char* title;
    std::string bytes;  // a file whose [HKEY_CURRENT_USER\SOFTWARE\Norvik\Abonix] has Version "2.0.0.0"
    int line;
    std::string reason;
};
// Names the case in test listings by its title alone.
void PrintTo(const PartlyReadableCase& c, std::ostream* os) { *os << c.title; }

class PartlyReadableFiles : public RegistryFile, public ::testing::WithParamInterface<PartlyReadableCase> {};

// What regedit would import is kept; the file as it was stays beside the
// new one, which regedit reads whole.
TEST_P(PartlyReadableFiles, KeepWhatRegeditWouldKeepAndAreMovedAside) {
    const PartlyReadableCase& c = GetParam();
    Put(c.bytes);
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    // In "KeyOfOtherHive" this also shows that values under a refused section go with it: the "1"
    // written there must not end up in this key.
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");

    const std::optional<platform::RegistryRecovery> recovery = reg.TakeRecovery();
    ASSERT_TRUE(recovery);
    EXPECT_TRUE(recovery->restKept);
    EXPECT_EQ(recovery->movedTo, FilePath() + ".bad");
    EXPECT_EQ(recovery->line, c.line);
    EXPECT_NE(recovery->reason.find(c.reason), std::string::npos) << recovery->reason;
    const std::string message = recovery->Message();
    EXPECT_NE(message.find(FilePath() + ".bad"), std::string::npos) << message;
    EXPECT_NE(message.find("строка " + std::to_string(c.line)), std::string::npos) << message;
    EXPECT_NE(message.find("прочитанные настройки оставлены"), std::string::npos) << message;
    EXPECT_EQ(testkit::ReadFileBytes(FilePath() + ".bad"), c.bytes);

    // Nothing has been written through the Registry yet, so the recovery itself must have put the
    // readable part back under the usual name.
    EXPECT_NE(Text().find("\"Version\"=\"2.0.0.0\""), std::string::npos) << Text();
    Registry fresh;
    ASSERT_TRUE(fresh.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_EQ(fresh.ReadString("Version"), "2.0.0.0");
    EXPECT_FALSE(fresh.TakeRecovery());
    // The repaired file is read without complaint, so the second Registry has no reason to move it
    // aside again.
    EXPECT_FALSE(fs::exists(FilePath() + ".bad.2"));
}

const std::string kAbonixSection = "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\r\n\"Version\"=\"2.0.0.0\"\r\n";

// The last 8 bytes of "BadUtf16" are four UTF-16LE units: the lone surrogate D800, a closing
// quote, CR and LF. Only the surrogate is wrong, so the line is refused for its encoding and not
// for its quotes.
INSTANTIATE_TEST_SUITE_P(
    Registry, PartlyReadableFiles,
    ::testing::Values(
        PartlyReadableCase{"HandEditMistake",
                           "Windows Registry Editor Version 5.00\n\n" + kAbonixSection + "\"y\"=\"2\n", 5, "кавычки"},
        PartlyReadableCase{"KeyOfOtherHive",
                           "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Norvik]\r\n"
                           "\"Version\"=\"1\"\r\n" +
                               kAbonixSection,
                           3, "HKEY_CURRENT_USER"},
        PartlyReadableCase{
            "BadUtf16",
            Utf16LeWithBom(u"Windows Registry Editor Version 5.00\r\n\r\n"
                           u"[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\r\n\"Version\"=\"2.0.0.0\"\r\n"
                           u"\"Street\"=\"") +
                std::string("\x00\xD8\"\0\r\0\n\0", 8),
            5, "UTF-16"}),
    TitleOf());

// A hand-made key line of a million levels, two megabytes, once crashed
// every start.
TEST_F(RegistryFile, KeyOfMillionLevelsIsLeftOutAndTheProgramGoesOn) {
    std::string deep = "[HKEY_CURRENT_USER";
    // Room for the 18 characters of the opening and two for each of the million levels, 2,000,018
    // in all, so that the loop does not reallocate.
    deep.reserve(2'000'100);
    for (int i = 0; i < 1'000'000; ++i) deep += "\\a";
    const std::string bytes =
        "Windows Registry Editor Version 5.00\r\n\r\n" + deep + "]\r\n\"x\"=\"1\"\r\n\r\n" + kAbonixSection;
    Put(bytes);
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
    const std::optional<platform::RegistryRecovery> recovery = reg.TakeRecovery();
    ASSERT_TRUE(recovery);
    // The deep key comes after the header and a blank line. The good section stands after it, so
    // reading must go on past the refused line for Version to be found.
    EXPECT_EQ(recovery->line, 3);
    EXPECT_NE(recovery->reason.find("глубже 512 уровней"), std::string::npos) << recovery->reason;
    // The message must not quote the two-megabyte line it complains about.
    EXPECT_LT(recovery->Message().size(), 1000u);
    EXPECT_EQ(testkit::ReadFileBytes(FilePath() + ".bad"), bytes);
    // The key is dropped whole, not cut off at the permitted depth: even its first level is
    // absent.
    EXPECT_FALSE(reg.KeyExists("\\a"));
    reg.WriteString("Version", "2.0.0.1");
    // A later write must not bring the deep key back; without it the file takes well under a
    // thousand bytes.
    EXPECT_LT(fs::file_size(FilePath()), 1000u);
    EXPECT_FALSE(Registry().TakeRecovery());
}

// ------------------------------------------- what regedit writes and reads

struct RegeditFormCase {
    const char* title;
    std::string bytes;  // [HKEY_CURRENT_USER\SOFTWARE\Norvik\Abonix] with Version and an Option of 01..04
};
// Names the case in test listings by its title alone.
void PrintTo(const RegeditFormCase& c, std::ostream* os) { *os << c.title; }

class RegeditLineForms : public RegistryFile, public ::testing::WithParamInterface<RegeditFormCase> {};

// Each form departs from the plain layout yet is no mistake, so there is no recovery, no ".bad"
// file, and the file keeps its bytes. In particular, a REGEDIT4 file is not converted merely
// because it was read.
TEST_P(RegeditLineForms, AreReadWithoutMovingTheFileAside) {
    Put(GetParam().bytes);
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
    unsigned char option[32] = {};
    // Four bytes in every form: a comment or blank line inside a continued hex value does not end
    // it, and a comma and backslash at the very end of the file add no fifth byte.
    EXPECT_EQ(reg.ReadBinaryData("Option", option, sizeof option), 4u);
    EXPECT_EQ(option[0], 1);
    EXPECT_EQ(option[3], 4);
    EXPECT_FALSE(reg.TakeRecovery());
    EXPECT_EQ(Bytes(), GetParam().bytes);
    EXPECT_FALSE(fs::exists(FilePath() + ".bad"));
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegeditLineForms,
    ::testing::Values(
        RegeditFormCase{"Regedit4Export",
                        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\r\n\"Version\"=\"2.0.0.0\"\r\n"
                        "\"Option\"=hex:01,02,03,04\r\n\r\n"},
        RegeditFormCase{"CommentsAfterLines",
                        "Windows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix] ; the phone book\r\n"
                        "\"Version\"=\"2.0.0.0\" ; do not change\r\n\"Option\"=hex:01,02,03,04;settings\r\n"},
        RegeditFormCase{"CommentAndBlankLineInsideHex",
                        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\r\n"
                        "\"Option\"=hex:01,02,\\\r\n\r\n  ; the rest\r\n  03,04\r\n\"Version\"=\"2.0.0.0\"\r\n"},
        RegeditFormCase{"HexEndedByEndOfFile",
                        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\n"
                        "\"Version\"=\"2.0.0.0\"\n\"Option\"=hex:01,02,03,04,\\"},
        RegeditFormCase{
            "OtherToolsComments",
            "Windows Registry Editor Version 5.00\n# written by hand\n[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\n"
            "\t\"Version\" = \"2.0.0.0\"\n\t\"Option\" = hex: 01, 02, 03, 04\n"}),
    TitleOf());

// ------------------------------------------------- limits and bad places

TEST_F(RegistryFile, KeysAtTheLimitsAreMade) {
    std::string deep;
    // A Cyrillic letter takes two bytes in UTF-8, so the path is 1536 bytes long for its 512
    // levels; the limit goes by levels, not bytes.
    for (int i = 0; i < 512; ++i) deep += "\\к";
    const std::string longName(255, 'k');
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(deep, true));
        ASSERT_TRUE(reg.OpenKey("\\" + longName, true));
    }
    // The first Registry is gone by now, so both keys are read from the file. The reader must
    // accept whatever the writer was allowed to make, or the program would move its own file
    // aside.
    Registry reg;
    EXPECT_TRUE(reg.KeyExists(deep));
    EXPECT_TRUE(reg.KeyExists("\\" + longName));
    EXPECT_FALSE(reg.TakeRecovery());
}

TEST_F(RegistryFile, PathsBeyondTheLimitsWriteNothing) {
    std::string deep;
    for (int i = 0; i < 10'000; ++i) deep += "\\a";
    Registry reg;
    EXPECT_THROW(reg.OpenKey(deep, true), RegistryError);
    // One character over the longest permitted name. Both calls ask for creation, yet the folder
    // stays empty, so the path is checked before anything is made on disk.
    EXPECT_THROW(reg.OpenKey("\\" + std::string(256, 'k'), true), RegistryError);
    EXPECT_TRUE(fs::is_empty(ConfigFolder()));
}

TEST_F(RegistryFile, LinkPlantedAtTemporaryNameIsNotWrittenThrough) {
    testkit::TempDir elsewhere;
    const std::string target = elsewhere.File("precious");
    testkit::WriteFileBytes(target, "precious");
    fs::create_directories(ConfigFolder() + "/abonix");
    // Changes go to the temporary name first and are then renamed over the file. If the link were
    // followed, the settings would overwrite its target; if it were renamed as it is, the registry
    // file would become a link.
    fs::create_symlink(target, FilePath() + ".tmp");

    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
    reg.WriteString("Version", "2.0.0.0");
    EXPECT_EQ(testkit::ReadFileBytes(target), "precious");
    EXPECT_FALSE(fs::is_symlink(FilePath()));
    // symlink_status looks at the link itself, so one left behind would be seen even if its target
    // were missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(FilePath() + ".tmp")));
    EXPECT_EQ(Registry().OpenKey("\\SOFTWARE\\Norvik\\Abonix", false), true);
}

// The target does not exist beforehand, so opening the lock through the link with creation would
// make it. The call must throw instead, and the target must still be missing afterwards.
TEST_F(RegistryFile, LinkPlantedAtLockIsRefused) {
    testkit::TempDir elsewhere;
    const std::string target = elsewhere.File("made");
    fs::create_directories(ConfigFolder() + "/abonix");
    fs::create_symlink(target, FilePath() + ".lock");
    Registry reg;
    EXPECT_THROW(reg.OpenKey("\\K", true), RegistryError);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(RegistryFile, FoldersMadeAreTheUsersAlone) {
    testkit::TempDir home;
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.Path().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // Under this mask a folder made with the usual mode 0777 would come out as 0755. The expected
    // 0700 can therefore come only from the mode the code asks for, not from the mask of whoever
    // runs the tests.
    const mode_t oldMask = ::umask(022);
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\K", true));
    }
    ::umask(oldMask);
    ::setenv("HOME", oldHome.c_str(), 1);
    // Neither folder exists in the fresh home, so both are made on the way to the file and both
    // must have exactly the owner's permissions.
    for (const std::string folder : {"/.config", "/.config/abonix"}) {
        EXPECT_EQ(fs::status(home.Path() + folder).permissions(), fs::perms::owner_all) << folder;
    }
}

// The file is read again for any change of its size, its time or which file
// it is, a change of the same size made in place included.
TEST_F(RegistryFile, ChangeInPlaceOfTheSameSizeIsSeen) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
    reg.WriteString("Version", "2.0.0.0");
    const std::string before = Bytes();
    // Shorter than what the Registry wrote, as it has no sections for the parent keys. It is
    // padded with blanks of two bytes each to the same size, so that the size cannot give the
    // change away.
    std::string after = Utf16LeWithBom(
        u"Windows Registry Editor Version 5.00\r\n\r\n"
        u"[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\r\n\"Version\"=\"2.0.0.1\"\r\n\r\n");
    while (after.size() < before.size()) after += std::string(" \0", 2);  // blanks at the end
    {
        // Mode "r+b" neither truncates nor replaces the file, so it stays the same file on disk,
        // and the equal length means every old byte is overwritten.
        std::FILE* f = std::fopen(FilePath().c_str(), "r+b");  // the same file, rewritten in place
        ASSERT_NE(f, nullptr);
        std::fwrite(after.data(), 1, after.size(), f);
        std::fclose(f);
    }
    const fs::file_time_type written = fs::last_write_time(FilePath());
    // Both writes may fall within one tick of the file system's clock and get the same time.
    // Moving it on by a second leaves the time as a sure sign of the change.
    fs::last_write_time(FilePath(), written + std::chrono::seconds(1));
    // The key is not opened again: the open key must stay usable when the file beneath it is
    // reloaded.
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.1");
}

// None of the three texts has a header, so each is moved aside whole. The first takes ".bad" and
// later ones the next free number, starting at 2, so no earlier copy is overwritten.
TEST_F(RegistryFile, OlderBadFilesAreKept) {
    for (const std::string bytes : {"first bad", "second bad", "third bad"}) {
        Put(bytes);
        Registry reg;
        // No key has been opened; asking a new Registry for its recovery is enough to have the
        // file read.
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
        // The key is made before the children start, so they can open it without creating and
        // compete only over values.
        Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
    }
    std::vector<pid_t> writers;
    for (const char* prefix : {"A", "B"}) {
        writers.push_back(Spawn([prefix] {
            Registry reg;
            // Exit code 2 tells a key that did not open from an exception, which Spawn turns into
            // 1.
            if (!reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false)) ::_exit(2);
            for (int i = 0; i < kEach; ++i) {
                const std::string name = prefix + std::to_string(i);
                reg.WriteString(name, name);
                const unsigned char byte = static_cast<unsigned char>(i);
                reg.WriteBinaryData("Bin" + name, &byte, 1);
            }
        }));
    }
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
            // 0xFF lies outside the 0 to 39 that were written, so a read that leaves the byte
            // alone cannot pass for a good one.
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
    // Goes below Registry to stop at an exact point: lock held, temporary file written, rename not
    // yet done. SIGKILL cannot be caught, so no destructor runs to release the lock or remove the
    // temporary file.
    const pid_t writer = Spawn([this] {
        platform::reg::RegFile file(FilePath());
        const platform::reg::RegFile::Lock lock = file.LockExclusive();
        file.WriteTemporary("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\New]\r\n");
        ::raise(SIGKILL);
    });
    const int status = WaitFor(writer);
    // Death by this very signal shows that the child got past the lock and the write; an exception
    // on the way would have ended it with exit code 1.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    EXPECT_EQ(Text(), before);
    Registry reg;
    // The leftover temporary file is not taken for the registry, neither on reading nor, as the
    // same check further down shows, after the next write.
    EXPECT_FALSE(reg.KeyExists("\\New"));
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
    reg.WriteString("Version", "2.0.0.1");  // the dead writer's lock is gone with it
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.1");
    EXPECT_FALSE(reg.KeyExists("\\New"));
    EXPECT_FALSE(reg.TakeRecovery());
}

}  // namespace
}  // namespace regtest

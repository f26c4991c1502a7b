// The registry file against Wine's regedit, which imports and exports .reg
// files as Windows' regedit does: a file the program writes is imported by
// `regedit /s` and exported by `regedit /e` unchanged, every Cyrillic name
// and value intact, and regedit's export reads back as it was. Skipped where
// Wine is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "registry/registry.h"
#include "registry_fixture.h"
#include "testkit/temp_dir.h"

extern char** environ;

namespace regtest {
namespace {

namespace fs = std::filesystem;
using platform::Registry;

// The first of `names` found on PATH or where Debian keeps Wine's programs.
std::string FindProgram(const std::vector<std::string>& names) {
    std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
    dirs += ":/usr/lib/wine";
    for (const std::string& name : names) {
        std::size_t start = 0;
        while (start <= dirs.size()) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::string candidate = dirs.substr(start, end - start) + "/" + name;
            if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
    }
    return {};
}

// Wine in a prefix of its own, thrown away afterwards, with one wineserver
// kept running for all the commands of a test.
class Wine {
public:
    Wine() : wine_(FindProgram({"wine64", "wine"})), server_(FindProgram({"wineserver"})) {
        if (!Available()) return;
        fs::create_directories(scratch_.File("home"));
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("WINE") && !entry.starts_with("HOME=") && !entry.starts_with("DISPLAY=")) {
                env_.push_back(entry);
            }
        }
        env_.push_back("WINEPREFIX=" + scratch_.File("prefix"));
        env_.push_back("WINEARCH=win64");
        env_.push_back("WINEDEBUG=-all");
        env_.push_back("WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d");
        env_.push_back("HOME=" + scratch_.File("home"));
        serving_ = Run({server_, "-p"}) == 0;
    }
    ~Wine() {
        if (serving_) Run({server_, "-k"});
    }
    Wine(const Wine&) = delete;
    Wine& operator=(const Wine&) = delete;

    bool Available() const { return !wine_.empty() && !server_.empty(); }

    // regedit's exit status; -1 when it did not end within a minute.
    int Regedit(const std::vector<std::string>& args) {
        std::vector<std::string> command{wine_, "regedit"};
        command.insert(command.end(), args.begin(), args.end());
        return Run(command);
    }

    // The Windows name of a file: Wine's Z: drive is the Unix root.
    static std::string WindowsPath(const std::string& path) {
        std::string windows = "Z:" + path;
        for (char& c : windows) c = c == '/' ? '\\' : c;
        return windows;
    }

    std::string Log() const { return testkit::ReadFileBytes(scratch_.File("wine.log")); }
    std::string File(const std::string& name) const { return scratch_.File(name); }

private:
    int Run(std::vector<std::string> command) const {
        std::vector<char*> argv;
        for (std::string& arg : command) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = env_;
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string log = scratch_.File("wine.log");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed) return -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testkit::TempDir scratch_;
    std::string wine_;
    std::string server_;
    std::vector<std::string> env_;
    bool serving_ = false;
};

std::string Block(std::size_t n, unsigned step) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * step + 1) & 0xFF);
    return bytes;
}

TEST_F(RegistryTest, FileTravelsThroughRegeditUnchanged) {
    Wine wine;
    if (!wine.Available()) GTEST_SKIP() << "Wine is not installed: the round trip through regedit is not tried";

    // regedit exports values and keys in the order of their names.
    const std::string idBase = Block(336, 7);
    const std::string option = Block(32, 11);
    const std::string street = "\"        \",\"8 Марта\",\"Ленина, 5\",Ёлочная\\Нижняя";
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", true));
        reg.WriteBinaryData("IDBase", idBase.data(), idBase.size());
        reg.WriteBinaryData("Option", option.data(), option.size());
        reg.WriteString("Street", street);
        reg.WriteString("Version", "2.0.0.0");
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Телефонный справочник", true));
        reg.WriteString("Имя базы данных", "C:\\Базы\\Телефоны 2024.dbf");
    }
    const std::string written = FromUtf16LeWithBom(testkit::ReadFileBytes(FilePath()));

    ASSERT_EQ(wine.Regedit({"/s", Wine::WindowsPath(FilePath())}), 0) << wine.Log();
    const std::string exported = wine.File("export.reg");
    ASSERT_EQ(wine.Regedit({"/e", Wine::WindowsPath(exported), "HKEY_CURRENT_USER\\SOFTWARE\\Norvik"}), 0)
        << wine.Log();

    // The export holds the key asked for and those below it.
    const std::string exportBytes = testkit::ReadFileBytes(exported);
    const std::size_t from = written.find("[HKEY_CURRENT_USER\\SOFTWARE\\Norvik]");
    ASSERT_NE(from, std::string::npos) << written;
    EXPECT_EQ(FromUtf16LeWithBom(exportBytes), "Windows Registry Editor Version 5.00\r\n\r\n" + written.substr(from));

    // And regedit's export reads back as it was.
    testkit::WriteFileBytes(FilePath(), exportBytes);
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Norvik\\Abonix", false));
    std::string block(336, '\0');
    EXPECT_EQ(reg.ReadBinaryData("IDBase", block.data(), block.size()), 336u);
    EXPECT_EQ(block, idBase);
    EXPECT_EQ(reg.ReadString("Street"), street);
    ASSERT_TRUE(reg.OpenKey("\\software\\norvik\\ТЕЛЕФОННЫЙ СПРАВОЧНИК", false));
    EXPECT_EQ(reg.ReadString("Имя базы данных"), "C:\\Базы\\Телефоны 2024.dbf");
    EXPECT_FALSE(reg.TakeRecovery());
}

}  // namespace
}  // namespace regtest

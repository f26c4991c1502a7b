// The registration where the registry is a file of the program's own (every
// system but Windows): a file nothing can be read from, and a file that
// cannot grow. On Windows the system keeps the registry, and neither can
// happen to it.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "registration_support.h"
#include "ui/dialogs/pbar.h"

namespace uitest {
namespace {

using store::TelBase;

// Where the program keeps the registry: XDG_CONFIG_HOME points into the test's folder.
std::string RegistryFile() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/abonix/registry.reg"; }

// A settings file nothing can be read from is set aside; the user is told
// so first, and the start goes on as a first start.
TEST_F(RegistrationTest, AnUnreadableSettingsFileIsToldAboutAndSetAside) {
    const std::string table = WriteTable(SmallPhoneBook());
    std::filesystem::create_directories(std::filesystem::path(RegistryFile()).parent_path());
    testkit::WriteFileBytes(RegistryFile(), "this is no registry file\n");
    dialogs.FileAnswers = {Q(table)};
    Start();
    const auto texts = MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].contains(Q(RegistryFile()))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], kWelcome);
    ExpectSmallBookRegistered(table);
}

// No room for the settings file (as on a full disk): the registration says
// so, and the settings file stays as it was.
TEST_F(RegistrationTest, ARegistrationWithoutRoomLeavesTheSettingsWhole) {
    const std::string table = WriteTable(SmallPhoneBook());
    dialogs.FileAnswers = {Q(table)};
    Start();
    const std::string before = testkit::ReadFileBytes(RegistryFile());

    testkit::DbfTable many;
    for (int i = 0; i < 300; ++i)
        many.rows.push_back(Row({"1", "А", ("Улица " + std::to_string(i)).c_str(), "1", "1"}));
    const std::string other = WriteTable(many, "many.dbf");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = before.size() + 64;
    setrlimit(RLIMIT_FSIZE, &small);
    dialogs.Messages.clear();
    dialogs.FileAnswers = {Q(other)};
    form->mmBase_fileopen->Action()->trigger();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(dialogs.Messages.empty());
    EXPECT_EQ(testkit::ReadFileBytes(RegistryFile()), before);
    EXPECT_EQ(dialogs::Form3, nullptr);
    // The window is back on the table registered before.
    EXPECT_TRUE(TelBase->FOpen());
    EXPECT_EQ(TelBase->FFileName(), table);
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 10  "));
    // The next start finds the registration written before.
    dialogs.Messages.clear();
    Start();
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(TelBase->FFileName(), table);
}

}  // namespace
}  // namespace uitest

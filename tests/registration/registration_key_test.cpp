// The registration's values through the scoped key, on a registry file of
// the test's own: what each operation reads and writes, that a missing key
// is never created by a read, and that the key closes when its scope ends.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "registration/registration_key.h"
#include "registry/registry.h"
#include "testkit/temp_dir.h"

namespace {

using registration::RegistrationKey;

// The registry file in a folder of the test's own, named before any
// accessor exists: an accessor finds its file when it is made.
class OwnConfigHome {
public:
    OwnConfigHome() { ::setenv("XDG_CONFIG_HOME", folder_.Path().c_str(), 1); }
    const std::string& Path() const { return folder_.Path(); }

private:
    testkit::TempDir folder_;
};

class RegistrationKeyTest : public ::testing::Test {
protected:
    bool RegistryFileExists() const { return std::filesystem::exists(config_.Path() + "/abonix"); }

    // What another program finds in the key.
    static bool Holds(const char* value) {
        platform::Registry other;
        return other.OpenKey(registration::kRegistrationKey, false) && other.ValueExists(value);
    }
    static void Store(const char* value, const std::string& bytes) {
        platform::Registry other;
        other.OpenKey(registration::kRegistrationKey, true);
        other.WriteBinaryData(value, bytes.data(), bytes.size());
    }
    static void StoreText(const char* value, const std::string& text) {
        platform::Registry other;
        other.OpenKey(registration::kRegistrationKey, true);
        other.WriteString(value, text);
    }

    static registration::RegistrationBlock Block(std::int32_t count) {
        registration::RegistrationBlock info;
        info.SetRecCount(count);
        info.SetBaseFileName("/t/book.dbf");
        return info;
    }

    OwnConfigHome config_;
    platform::Registry reg;
};

// A start that ends before anything is registered leaves no file behind.
TEST_F(RegistrationKeyTest, ReadingAMissingKeyCreatesNothing) {
    {
        RegistrationKey key(reg, RegistrationKey::Opening::Existing);
        EXPECT_FALSE(key.IsOpen());
        EXPECT_FALSE(key.HoldsCurrentVersion());
        registration::RegistrationBlock info = Block(7);
        EXPECT_FALSE(key.ReadBlock(info));
        EXPECT_EQ(info.RecCount(), 7);
        EXPECT_FALSE(key.ReadStreets());
        EXPECT_FALSE(key.HoldsOptions());
        EXPECT_THROW(key.WriteBlock(info), platform::RegistryError);
    }
    registration::ForgetRegistration(reg);
    EXPECT_FALSE(registration::TakeOverOlderKey(reg));
    EXPECT_FALSE(registration::TakeRecovery(reg));
    EXPECT_FALSE(RegistryFileExists());

    {
        RegistrationKey key(reg, RegistrationKey::Opening::Create);
        EXPECT_TRUE(key.IsOpen());
    }
    EXPECT_TRUE(reg.KeyExists(registration::kRegistrationKey));
}

TEST_F(RegistrationKeyTest, TheKeyClosesWithItsScopeAndOneAtATime) {
    {
        RegistrationKey key(reg, RegistrationKey::Opening::Create);
        EXPECT_THROW(RegistrationKey(reg, RegistrationKey::Opening::Existing), std::logic_error);
        key.WriteBlock(Block(3));  // the refused opening left this one open
    }
    // Closed: a value name now finds nothing, and a write has no key.
    EXPECT_FALSE(reg.ValueExists(registration::kValueIDBase));
    EXPECT_THROW(reg.WriteString("x", "y"), platform::RegistryError);
    // Also when a step inside the scope fails.
    try {
        RegistrationKey key(reg, RegistrationKey::Opening::Existing);
        throw std::runtime_error("a step fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(reg.ValueExists(registration::kValueIDBase));
    RegistrationKey again(reg, RegistrationKey::Opening::Existing);
    EXPECT_TRUE(again.IsOpen());
}

TEST_F(RegistrationKeyTest, ARegistrationIsWrittenAndReadBack) {
    const std::vector<std::string> streets = {"\xCC\xE8\xF0\xE0  ", "say \"hi\"", "1,2"};  // "Мира  " in 1251
    RegistrationKey(reg, RegistrationKey::Opening::Create).WriteRegistration(Block(12), streets);
    RegistrationKey key(reg, RegistrationKey::Opening::Existing);
    EXPECT_TRUE(key.HoldsCurrentVersion());
    registration::RegistrationBlock info;
    ASSERT_TRUE(key.ReadBlock(info));
    EXPECT_EQ(info.Raw(), Block(12).Raw());
    EXPECT_EQ(key.ReadStreets(), streets);
    // Stored as UTF-8 text, as regedit and other programs read it.
    EXPECT_EQ(reg.ReadString(registration::kValueStreet).rfind("\"Мира  \",", 0), 0u);
    EXPECT_EQ(reg.ReadString(registration::kValueVersion), "2.0.0.0");
}

// A full disk (here a file-size limit) stops the street list: the block
// written just before is put back, and no start finds the block of one
// table beside the streets of another.
TEST_F(RegistrationKeyTest, ARegistrationThatCannotBeWrittenWholeIsPutBack) {
    RegistrationKey(reg, RegistrationKey::Opening::Create).WriteRegistration(Block(1), {"a"});
    const std::string file = config_.Path() + "/abonix/registry.reg";
    const std::string before = testkit::ReadFileBytes(file);
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i) many.push_back("street " + std::to_string(i));

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = before.size() + 64;
    setrlimit(RLIMIT_FSIZE, &small);
    bool refused = false;
    try {
        RegistrationKey(reg, RegistrationKey::Opening::Existing).WriteRegistration(Block(2), many);
    } catch (const platform::RegistryError&) {
        refused = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(refused);
    EXPECT_EQ(testkit::ReadFileBytes(file), before);
    RegistrationKey key(reg, RegistrationKey::Opening::Existing);
    registration::RegistrationBlock info;
    ASSERT_TRUE(key.ReadBlock(info));
    EXPECT_EQ(info.RecCount(), 1);
    EXPECT_EQ(key.ReadStreets(), std::vector<std::string>{"a"});
}

// Values left by another version, damaged, or of another type count as missing.
TEST_F(RegistrationKeyTest, ValuesThatCannotBeUsedCountAsMissing) {
    struct Case {
        const char* what;
        void (*store)();
        bool version, block, streets;
    };
    const Case cases[] = {
        {"another version", [] { StoreText(registration::kValueVersion, "1.0.0.0"); }, false, false, false},
        {"a block of 335 bytes", [] { Store(registration::kValueIDBase, std::string(335, '\1')); }, false, false,
         false},
        {"a block of 336 bytes", [] { Store(registration::kValueIDBase, std::string(336, '\1')); }, false, true, false},
        {"a block as text", [] { StoreText(registration::kValueIDBase, "x"); }, false, false, false},
        {"streets as binary", [] { Store(registration::kValueStreet, "a,b"); }, false, false, false},
        {"an empty street list", [] { StoreText(registration::kValueStreet, ""); }, false, false, true},
    };
    for (const auto& c : cases) {
        reg.DeleteKey(registration::kRegistrationKey);
        c.store();
        RegistrationKey key(reg, RegistrationKey::Opening::Existing);
        ASSERT_TRUE(key.IsOpen()) << c.what;
        EXPECT_EQ(key.HoldsCurrentVersion(), c.version) << c.what;
        registration::RegistrationBlock info = Block(5);
        EXPECT_EQ(key.ReadBlock(info), c.block) << c.what;
        EXPECT_EQ(info.RecCount(), c.block ? 0x01010101 : 5) << c.what;
        EXPECT_EQ(key.ReadStreets().has_value(), c.streets) << c.what;
    }
}

TEST_F(RegistrationKeyTest, SettingsAreStoredRestoredAndRemoved) {
    registration::SettingsBlock options;
    options.SetSaveSettings(true);
    options.SetMainTop(-40);
    options.SetSortIndex(2);
    options.SetSavedSortDir(1);
    {
        RegistrationKey key(reg, RegistrationKey::Opening::Create);
        EXPECT_FALSE(key.HoldsOptions());
        key.RemoveOptions();  // nothing there: nothing happens
        key.WriteOptions(options);
    }
    {
        RegistrationKey key(reg, RegistrationKey::Opening::Existing);
        ASSERT_TRUE(key.HoldsOptions());
        const auto restored = key.ReadOptions();
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->Raw(), options.Raw());
        key.RemoveOptions();
    }
    EXPECT_FALSE(Holds(registration::kValueOption));

    // Not restorable: another size, another type, a value out of range.
    registration::SettingsBlock outOfRange = options;
    outOfRange.SetSortIndex(4);
    const std::string bytes(reinterpret_cast<const char*>(options.Raw().data()), 32);
    const std::string bad[] = {bytes.substr(0, 31),
                               std::string(reinterpret_cast<const char*>(outOfRange.Raw().data()), 32)};
    for (const auto& b : bad) {
        Store(registration::kValueOption, b);
        EXPECT_FALSE(RegistrationKey(reg, RegistrationKey::Opening::Existing).ReadOptions());
    }
    StoreText(registration::kValueOption, "1");
    EXPECT_FALSE(RegistrationKey(reg, RegistrationKey::Opening::Existing).ReadOptions());
}

TEST_F(RegistrationKeyTest, ForgettingTakesTheSettingsWithIt) {
    RegistrationKey(reg, RegistrationKey::Opening::Create).WriteRegistration(Block(1), {});
    Store(registration::kValueOption, std::string(32, '\0'));
    registration::ForgetRegistration(reg);
    EXPECT_FALSE(reg.KeyExists(registration::kRegistrationKey));
}

// The earlier versions' key is read at most once, whatever it held.
TEST_F(RegistrationKeyTest, TheOlderKeyIsTakenOverOnceAndDeleted) {
    {
        platform::Registry other;
        other.OpenKey(registration::kOlderKey, true);
        other.WriteString(registration::kOlderKeyTableValue, "/старая/база.dbf");
    }
    EXPECT_EQ(registration::TakeOverOlderKey(reg), "/старая/база.dbf");
    EXPECT_FALSE(reg.KeyExists(registration::kOlderKey));
    EXPECT_FALSE(registration::TakeOverOlderKey(reg));

    {
        platform::Registry other;
        other.OpenKey(registration::kOlderKey, true);
    }
    EXPECT_FALSE(registration::TakeOverOlderKey(reg));
    EXPECT_FALSE(reg.KeyExists(registration::kOlderKey));
}

}  // namespace

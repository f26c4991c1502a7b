// The registration block's bytes, member by member, and what a comparison
// with a table's layout takes into account.
#include <gtest/gtest.h>

#include <string>

#include "registration/base_info.h"
#include "registration/options.h"

namespace {

using registration::RegistrationBlock;
using registration::SettingsBlock;

// Surname first, then the phone: the store's order of its layout.
store::FieldLayoutEntries PhoneBookLayout() {
    store::FieldLayoutEntries layout;
    const char* names[5] = {"FIO", "TEL", "UL", "DOM", "KV"};
    const std::uint16_t lens[5] = {30, 10, 30, 6, 5};
    for (std::size_t e = 0; e < 5; ++e) {
        layout[e].Name = std::string(names[e]);
        layout[e].Name.resize(10, '\0');
        layout[e].Len = lens[e];
    }
    return layout;
}

TEST(BaseInfoTest, MembersStandAtTheirOffsets) {
    RegistrationBlock info;
    info.SetRecCount(0x01020304);
    info.SetLayout(PhoneBookLayout());
    ASSERT_TRUE(info.SetBaseFileName("/t/book.dbf"));
    info.SetStreetCount(-2);
    const auto& b = info.Raw();
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    // The phone's entry at 18, the surname's at 4: a length byte of 10, the
    // name with its NUL bytes, a padding byte, the length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[18]), 11), std::string("\x0ATEL\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4]), 11), std::string("\x0A"
                                                                                 "FIO\0\0\0\0\0\0\0",
                                                                                 11));
    EXPECT_EQ(b[18 + 12], 10);
    EXPECT_EQ(b[4 + 12], 30);
    EXPECT_EQ(b[74], 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[75]), 11), "/t/book.dbf");
    EXPECT_EQ(b[332], 0xFE);
    EXPECT_EQ(b[335], 0xFF);
    EXPECT_EQ(info.RecCount(), 0x01020304);
    EXPECT_EQ(info.StreetCount(), -2);
    EXPECT_EQ(info.BaseFileName(), "/t/book.dbf");
}

TEST(BaseInfoTest, LayoutMatchesOnlyTheSameNamesAndLengths) {
    RegistrationBlock info;
    info.SetLayout(PhoneBookLayout());
    EXPECT_TRUE(info.LayoutMatches(PhoneBookLayout()));
    auto longer = PhoneBookLayout();
    longer[4].Len = 6;
    EXPECT_FALSE(info.LayoutMatches(longer));
    auto renamed = PhoneBookLayout();
    renamed[0].Name[3] = 'X';
    EXPECT_FALSE(info.LayoutMatches(renamed));
    // A stored name whose length byte is not 10 matches no table.
    info.Raw()[4] = 9;
    EXPECT_FALSE(info.LayoutMatches(PhoneBookLayout()));
}

// Cutting a longer path would name another file.
TEST(BaseInfoTest, APathLongerThan255BytesIsRefused) {
    RegistrationBlock info;
    ASSERT_TRUE(info.SetBaseFileName("/a.dbf"));
    EXPECT_FALSE(info.SetBaseFileName(std::string(256, 'a')));
    EXPECT_EQ(info.BaseFileName(), "/a.dbf");
    EXPECT_TRUE(info.SetBaseFileName(std::string(255, 'b')));
    EXPECT_EQ(info.BaseFileName(), std::string(255, 'b'));
}

TEST(OptionsTest, OnlyValuesTheProgramCanRestoreAreRestorable) {
    SettingsBlock sound;
    sound.SetSaveSettings(true);
    sound.SetSortIndex(3);
    sound.SetSavedSortDir(-1);
    ASSERT_TRUE(sound.Restorable());
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t byte;
    };
    const Case cases[] = {{"mark 2", 0, 2}, {"sort index 4", 20, 4}, {"direction 0", 24, 0}, {"edit mode 2", 28, 2}};
    for (const auto& c : cases) {
        SettingsBlock bad = sound;
        bad.Raw()[c.at] = c.byte;
        if (c.at == 24) bad.SetSavedSortDir(0);
        EXPECT_FALSE(bad.Restorable()) << c.what;
    }
}

}  // namespace

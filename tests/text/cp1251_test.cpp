// Code page 1251 <-> Unicode: all 256 bytes against iconv, lossless round
// trips, and the characters 1251 cannot hold.
#include <gtest/gtest.h>

#include "iconv_reference.h"
#include "text/cp1251.h"

namespace {

TEST(Cp1251, EveryByteDecodesAsIconvReadsItAndRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = text::Cp1251ToUtf8(byte);
        if (b == 0x98)
            EXPECT_EQ(utf8, "\xC2\x98");  // unassigned in 1251: kept as U+0098
        else
            EXPECT_EQ(utf8, Iconv(byte, "CP1251", "UTF-8").value());
    }
    // All 256 bytes in one string, 0x98 among them: it comes back only because decoding keeps it
    // as U+0098.
    EXPECT_EQ(text::Utf8ToCp1251(text::Cp1251ToUtf8(all)), all);
}

// The first character that does not fit is the one reported: Ł in the first case, though ó and ź
// do not fit either. Malformed UTF-8 is reported as U+FFFD: a stray byte, a lead byte with nothing
// after it, an overlong form and a surrogate.
TEST(Cp1251, TextThatCodePage1251CannotHoldIsRefusedAndNamed) {
    const struct {
        const char* utf8;
        char32_t bad;
    } cases[] = {
        {"Łódź", U'Ł'},           {"тел. ☎ 5", U'☎'}, {"emoji \xF0\x9F\x98\x80", 0x1F600},
        {"\xFF", 0xFFFD},         {"\xD0", 0xFFFD},   {"\xC0\x80", 0xFFFD},
        {"\xED\xA0\x80", 0xFFFD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        char32_t bad = 0;
        EXPECT_FALSE(text::Utf8ToCp1251(c.utf8, &bad));
        EXPECT_EQ(bad, c.bad);
    }
    EXPECT_FALSE(text::Cp1251CanHold(U'Ł'));
    EXPECT_TRUE(text::Cp1251CanHold(U'№'));
    EXPECT_TRUE(text::Cp1251CanHold(0x98));
    // One past the last Unicode code point, 0x10FFFF.
    EXPECT_FALSE(text::Cp1251CanHold(0x110000));
    EXPECT_EQ(text::Utf8ToCp1251("Ёлкина №5 «€»"), Iconv("Ёлкина №5 «€»", "UTF-8", "CP1251"));
}

}  // namespace

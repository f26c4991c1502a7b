// Name comparison and the UTF-8 / UTF-16 conversions of the registry.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "registry/internal/reg_unicode.h"

namespace {

using platform::reg::IsValidUtf8;
using platform::reg::NamesEqual;
using platform::reg::Utf16ToUtf8;
using platform::reg::Utf8ToUtf16;

// Checks how registry names are compared and how text passes between UTF-8 and UTF-16.
// NameComparison runs a table of name pairs through NamesEqual in both orders, and the remaining
// tests call IsValidUtf8, Utf8ToUtf16 and Utf16ToUtf8 with well-formed and broken input.
struct NamePair {
    const char* a;
    const char* b;
    bool equal;
};
void PrintTo(const NamePair& p, std::ostream* os) { *os << p.a << " / " << p.b; }

class NameComparison : public ::testing::TestWithParam<NamePair> {};

TEST_P(NameComparison, IgnoresLetterCaseOnly) {
    EXPECT_EQ(NamesEqual(GetParam().a, GetParam().b), GetParam().equal) << GetParam().a << " / " << GetParam().b;
    // Asked the other way round as well, since the answer must not depend on which name comes
    // first.
    EXPECT_EQ(NamesEqual(GetParam().b, GetParam().a), GetParam().equal);
}

// The pair [ and { guards against folding by a fixed offset: they differ by 20 hex, as A and a do,
// yet are not letters.
INSTANTIATE_TEST_SUITE_P(Names, NameComparison,
                         ::testing::Values(NamePair{"SOFTWARE", "Software", true}, NamePair{"Norvik", "NORVIK", true},
                                           NamePair{"Телефонный справочник", "ТЕЛЕФОННЫЙ СПРАВОЧНИК", true},
                                           NamePair{"абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
                                                    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", true},
                                           NamePair{"Ёж", "ёж", true}, NamePair{"Ёж", "Еж", false},
                                           NamePair{"Їжак Ґанок", "їжак ґанок", true}, NamePair{"ÄÖÜ", "äöü", true},
                                           NamePair{"Abonix", "Abonix2", false}, NamePair{"Abonix", "Abonix ", false},
                                           NamePair{"", "", true}, NamePair{"A", "", false},
                                           NamePair{"Телефон", "Телефоны", false}, NamePair{"[", "{", false}));

TEST(Utf8, ValidityTable) {
    EXPECT_TRUE(IsValidUtf8("Мира 5, кв. 3"));
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x93\x9E"));   // a telephone receiver, four bytes
    EXPECT_FALSE(IsValidUtf8("\xCC\xE8\xF0\xE0"));  // code page 1251
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xD0"));              // cut short
}

TEST(Utf16, RoundTripKeepsEveryCharacter) {
    const std::string text = "Abonix — Телефонный справочник \xF0\x9F\x93\x9E";
    const std::u16string units = Utf8ToUtf16(text);
    // The 31 characters before the receiver are one unit each, and the receiver is a surrogate
    // pair, so 31 + 2 = 33.
    EXPECT_EQ(units.size(), 33u);  // the receiver takes two units
    std::string back;
    ASSERT_TRUE(Utf16ToUtf8(units, back));
    EXPECT_EQ(back, text);
}

TEST(Utf16, LoneSurrogateIsRefused) {
    std::string out;
    // A high surrogate must be followed by a low one, and here c follows; the next line has a low
    // surrogate with none before it.
    EXPECT_FALSE(Utf16ToUtf8(std::u16string(u"ab") + char16_t(0xD800) + u"c", out));
    EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00)), out));
}

}  // namespace

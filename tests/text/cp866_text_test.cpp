// What the table can take: exactly the characters that, converted with
// WinToDos, code page 866 reads as themselves, as the system's own
// converter reads it.
#include <gtest/gtest.h>

#include "iconv_reference.h"
#include "text/cp1251.h"
#include "text/cp866_text.h"
#include "text/dos_win.h"

namespace {

TEST(Cp866Text, TheTableTakesWhatReadsBackAsItselfFromCodePage866) {
    int held = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string win(1, static_cast<char>(b));
        const char32_t cp = text::Cp1251ToUnicode(static_cast<unsigned char>(b));
        const auto asWin = Iconv(win, "CP1251", "UTF-8");
        if (!asWin) continue;  // 0x98, which 1251 leaves unassigned
        // The byte goes through WinToDos and is then read as 866. « is 0xAB in 1251, is no letter
        // and so stays 0xAB, which 866 reads as л: not carried.
        const auto stored = Iconv(WinToDos(win), "CP866", "UTF-8");
        const bool readBackAsItself = stored && *stored == *asWin;
        SCOPED_TRACE(b);
        EXPECT_EQ(text::Cp866Carries(cp), readBackAsItself) << *asWin;
        // Control characters and 0x7F read back as themselves too, yet the table does not take
        // them.
        EXPECT_EQ(text::TableCanHold(cp), readBackAsItself && b >= 0x20 && b != 0x7F);
        held += text::TableCanHold(cp);
    }
    // The 95 printable ASCII characters, 0x20 to 0x7E, and the 66 Russian letters.
    EXPECT_EQ(held, 95 + 66);
}

TEST(Cp866Text, SignsOf1251ThatWouldBeStoredAsOtherCharactersAreRefused) {
    // Some of these, such as № and °, do exist in 866, but at other codes, and WinToDos moves only
    // the letters: № would stay 0xB9 and read as ╣. Others, such as 中 and ß, are not in 1251 at
    // all.
    for (const char32_t cp : {U'«', U'»', U'–', U'—', U'…', U'“', U'”', U'€', U'Є', U'Ї', U'№', U'\u00A0', U'°', U'Ў',
                              U'і', U'\u0098', U'中', U'ß'}) {
        SCOPED_TRACE(static_cast<unsigned>(cp));
        EXPECT_FALSE(text::Cp866Carries(cp));
        EXPECT_FALSE(text::TableCanHold(cp));
    }
    for (const char32_t cp : {U'А', U'я', U'Ё', U'ё', U' ', U'~', U'0', U'z'}) EXPECT_TRUE(text::TableCanHold(cp));
}

TEST(Cp866Text, ControlCharactersAreCarriedButNotTakenAndHaveNames) {
    for (char32_t cp = 0; cp < 0x20; ++cp) {
        EXPECT_TRUE(text::Cp866Carries(cp));
        EXPECT_TRUE(text::IsControl(cp));
        EXPECT_FALSE(text::TableCanHold(cp));
    }
    EXPECT_TRUE(text::IsControl(0x7F));
    EXPECT_FALSE(text::IsControl(0x80));  // not ASCII: refused as a character 866 does not carry
    EXPECT_STREQ(text::ControlName(U'\t'), "табуляция");
    EXPECT_STREQ(text::ControlName(0), "нулевой байт");
    EXPECT_STREQ(text::ControlName(0x1A), "метка конца файла");
    // Null is the answer for a control character without a name as well as for an ordinary
    // character, so callers have to check for it.
    EXPECT_EQ(text::ControlName(0x01), nullptr);
    EXPECT_EQ(text::ControlName(U'A'), nullptr);
}

}  // namespace

// The 66 Russian letters between code pages 866 and 1251, checked against
// iconv, and every other byte passing through.
#include <gtest/gtest.h>

#include "iconv_reference.h"
#include "text/dos_win.h"

namespace {

const char* const kAlphabet = "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";

TEST(DosWin, TablesHoldTheAlphabetInBothCodePagesInTheSameOrder) {
    ASSERT_EQ(text::DosLetters[0], 66);
    ASSERT_EQ(text::WinLetters[0], 66);
    const auto dos = Iconv(kAlphabet, "UTF-8", "CP866");
    const auto win = Iconv(kAlphabet, "UTF-8", "CP1251");
    ASSERT_TRUE(dos && win);
    EXPECT_EQ(*dos, std::string(reinterpret_cast<const char*>(text::DosLetters + 1), 66));
    EXPECT_EQ(*win, std::string(reinterpret_cast<const char*>(text::WinLetters + 1), 66));
}

TEST(DosWin, LettersConvertBothWaysAndTheRestPassesUnchanged) {
    const auto win = *Iconv("Ёлкина Юлия, д. 5/7 (Lenina) ё", "UTF-8", "CP1251");
    const auto dos = *Iconv("Ёлкина Юлия, д. 5/7 (Lenina) ё", "UTF-8", "CP866");
    EXPECT_EQ(WinToDos(win), dos);
    EXPECT_EQ(DosToWin(dos), win);
    std::string inPlace = win;
    text::WinToDosInPlace(inPlace);
    EXPECT_EQ(inPlace, dos);
    text::DosToWinInPlace(inPlace);
    EXPECT_EQ(inPlace, win);
}

// Each of the 256 bytes: a letter moves to its other code page, anything
// else stays, even where the other code page reads it as a letter.
TEST(DosWin, EveryByteIsEitherALetterOrPassesThrough) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        const auto asWin = Iconv(byte, "CP1251", "UTF-8");
        const auto asDos = Iconv(byte, "CP866", "UTF-8");
        const std::string alphabet = kAlphabet;
        const bool winLetter = asWin && asWin->size() == 2 && alphabet.find(*asWin) != std::string::npos;
        const bool dosLetter = asDos && asDos->size() == 2 && alphabet.find(*asDos) != std::string::npos;
        EXPECT_EQ(WinToDos(byte), winLetter ? *Iconv(*asWin, "UTF-8", "CP866") : byte);
        EXPECT_EQ(DosToWin(byte), dosLetter ? *Iconv(*asDos, "UTF-8", "CP1251") : byte);
    }
}

TEST(DosWin, EdgeBytesAndStrings) {
    EXPECT_EQ(WinToDos("\xA0"), "\xA0");  // no-break space in 1251, а in 866: not a 1251 letter
    EXPECT_EQ(DosToWin("\xC0"), "\xC0");  // box drawing in 866, А in 1251
    const auto other = *Iconv("іїєў№", "UTF-8", "CP1251");
    EXPECT_EQ(WinToDos(other), other);
    EXPECT_EQ(WinToDos(""), "");
    EXPECT_EQ(DosToWin(""), "");
    const std::string longText = *Iconv(std::string(299, ' ') + "я", "UTF-8", "CP1251");
    const std::string converted = WinToDos(longText);
    ASSERT_EQ(converted.size(), 300u);
    EXPECT_EQ(static_cast<unsigned char>(converted.back()), 0xEF);
    char b = static_cast<char>(0xB8);
    text::WinCharToDos(b);
    EXPECT_EQ(static_cast<unsigned char>(b), 0xF1);
    text::DosCharToWin(b);
    EXPECT_EQ(static_cast<unsigned char>(b), 0xB8);
}

}  // namespace

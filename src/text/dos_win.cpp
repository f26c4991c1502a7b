#include "text/dos_win.h"

namespace text {

const unsigned char DosLetters[67] = {
    66,
    // а б в г д е ё ж з и й к л м н о п
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xF1, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    // р с т у ф х ц ч ш щ ъ ы ь э ю я
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    // А Б В Г Д Е Ё Ж З И Й К Л М Н О П Р С Т У Ф Х Ц Ч Ш Щ Ъ Ы Ь Э Ю Я
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0xF0, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91,
    0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F};

const unsigned char WinLetters[67] = {
    66,
    // а б в г д е ё ж з и й к л м н о п
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xB8, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    // р с т у ф х ц ч ш щ ъ ы ь э ю я
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
    // А Б В Г Д Е Ё Ж З И Й К Л М Н О П Р С Т У Ф Х Ц Ч Ш Щ Ъ Ы Ь Э Ю Я
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xA8, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1,
    0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF};

namespace {

// A byte-indexed form of the two tables, so that a whole table column
// converts with one look-up per byte instead of a search through 66 letters.
struct ByteMap {
    unsigned char to[256];
    ByteMap(const unsigned char* from, const unsigned char* into) {
        for (int b = 0; b < 256; ++b) to[b] = static_cast<unsigned char>(b);
        for (int p = 1; p <= from[0]; ++p) to[from[p]] = into[p];
    }
};

const ByteMap& WinToDosMap() {
    static const ByteMap map(WinLetters, DosLetters);
    return map;
}

const ByteMap& DosToWinMap() {
    static const ByteMap map(DosLetters, WinLetters);
    return map;
}

void ConvertInPlace(std::string& s, const ByteMap& map) {
    for (char& c : s) c = static_cast<char>(map.to[static_cast<unsigned char>(c)]);
}

std::string Convert(std::string_view s, const ByteMap& map) {
    std::string out(s);
    ConvertInPlace(out, map);
    return out;
}

}  // namespace

void WinCharToDos(char& b) { b = static_cast<char>(WinToDosMap().to[static_cast<unsigned char>(b)]); }

void DosCharToWin(char& b) { b = static_cast<char>(DosToWinMap().to[static_cast<unsigned char>(b)]); }

std::string WinToDos(std::string_view s) { return Convert(s, WinToDosMap()); }

std::string DosToWin(std::string_view s) { return Convert(s, DosToWinMap()); }

void WinToDosInPlace(std::string& s) { ConvertInPlace(s, WinToDosMap()); }

void DosToWinInPlace(std::string& s) { ConvertInPlace(s, DosToWinMap()); }

}  // namespace text

// Russian letters between the DOS code page 866 of the table file and the
// Windows code page 1251 of the window. Only the 66 letters of the Russian
// alphabet change; every other byte passes through, and lengths stay the same.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Counted strings as the program has always kept them: a length byte (66)
// followed by the letters а..я (ё after е), then А..Я (Ё after Е).
extern const unsigned char DosLetters[67];
extern const unsigned char WinLetters[67];

void WinCharToDos(char& b);
void DosCharToWin(char& b);

std::string WinToDos(std::string_view s);
std::string DosToWin(std::string_view s);

// The same conversions on a string's own bytes, for callers that convert
// many strings and want to allocate nothing per string.
void WinToDosInPlace(std::string& s);
void DosToWinInPlace(std::string& s);

}  // namespace text

using text::DosToWin;
using text::WinToDos;

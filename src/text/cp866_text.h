// What text the table can take: the characters that WinToDos carries into
// code page 866 as themselves. The two code pages share only ASCII and the
// 66 Russian letters; any other character of 1251 ("«", "–", "№", "€",
// "Є") keeps its 1251 byte, which code page 866 reads as another character.
#pragma once

namespace text {

// ASCII, control characters included, and the 66 Russian letters.
bool Cp866Carries(char32_t cp);

// Below 0x20, and 0x7F: the table would keep them, but no program shows
// them as text and a table check reports them.
bool IsControl(char32_t cp);

// What a value of the table may consist of: Cp866Carries and not IsControl.
bool TableCanHold(char32_t cp);

// The Russian name of a control character ("табуляция"), or nullptr for
// one that has no common name.
const char* ControlName(char32_t cp);

}  // namespace text

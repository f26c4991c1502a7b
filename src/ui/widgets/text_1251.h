// Text between the window's Qt strings and the code page 1251 bytes that the
// program keeps. This is the only place where the two meet.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace widgets {

QString FromWin(std::string_view win1251);

// The 1251 bytes of the text; a character that 1251 cannot hold becomes '?'.
// The edits refuse such characters where they are typed, so this only
// matters for text that the program itself puts together.
std::string ToWin(const QString& text);

bool WinCanHold(const QString& text);

}  // namespace widgets

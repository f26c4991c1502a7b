// Code page 1251 bytes <-> Unicode, for text entering or leaving the screen
// and the command line. Every one of the 256 bytes has its own code point
// (0x98, unassigned in 1251, maps to U+0098), so bytes survive the round trip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

char32_t Cp1251ToUnicode(unsigned char b);

// The 1251 byte for a code point, or nothing when 1251 cannot hold it.
std::optional<unsigned char> UnicodeToCp1251(char32_t cp);

bool Cp1251CanHold(char32_t cp);

std::string Cp1251ToUtf8(std::string_view win);

// The 1251 form of UTF-8 text, or nothing when the text holds a character
// 1251 cannot hold or is not valid UTF-8; *firstBad then names the character
// (U+FFFD for broken UTF-8).
std::optional<std::string> Utf8ToCp1251(std::string_view utf8, char32_t* firstBad = nullptr);

// The UTF-8 form of one code point (for messages naming a character).
std::string CodePointToUtf8(char32_t cp);

}  // namespace text

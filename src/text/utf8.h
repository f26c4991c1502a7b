// UTF-8, the form of Unicode text on the command line, in the registry
// accessor's API and at the edge of the window.
#pragma once

#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t kBadUtf8 = 0xFFFFFFFF;

// Decodes the code point at s[i] and moves past it; kBadUtf8 for a
// malformed, cut-off, overlong or surrogate sequence.
char32_t NextCodePoint(std::string_view s, std::size_t& i);

void AppendUtf8(std::string& out, char32_t cp);

}  // namespace text

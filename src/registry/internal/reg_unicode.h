// Unicode helpers of the registry: names and strings are UTF-8 in the
// program, UTF-16 in the Windows registry and in regedit's exports, and key
// and value names compare without regard to letter case, Cyrillic included.
#pragma once

#include <string>
#include <string_view>

namespace platform::reg {

bool IsValidUtf8(std::string_view text);

// Whether the text holds a character below the blank (a line break, a tab,
// a NUL), which a line of the registry file cannot show as it is.
bool HasControlChar(std::string_view text);

// `text` must be valid UTF-8.
std::u16string Utf8ToUtf16(std::string_view text);

// The UTF-16LE bytes of the text, as the registry and regedit's files hold
// strings; no terminating NUL is added.
std::string Utf16LeBytes(std::string_view text);

// False when `units` are not well-formed UTF-16 (a lone surrogate); `out`
// then holds what was converted before it.
bool Utf16ToUtf8(std::u16string_view units, std::string& out);

// How many UTF-16 units the text takes: the measure of the registry's
// limits on names. `text` must be valid UTF-8.
std::size_t Utf16Length(std::string_view text);

// Equal when the two names differ at most in letter case (Latin, Greek and
// Cyrillic letters), the way the Windows registry compares key names.
bool NamesEqual(std::string_view a, std::string_view b);

// The name with every capital made small: two names are NamesEqual exactly
// when their folded forms are the same, so the folded form can be a key of
// a lookup table.
std::string FoldedName(std::string_view name);

}  // namespace platform::reg

/*
 * Converts text between UTF-8 and UTF-16, checks it and folds letter case. The functions that
 * decode UTF-8 do so through NextCodePoint, which moves their index itself, so those loops have no
 * step of their own. NamesEqual and FoldedName share Folded, which keeps direct comparison and
 * table lookup in agreement. A broken byte fails IsValidUtf8 but becomes U+FFFD in conversion and
 * comparison. No state is kept between calls.
 */
#include "registry/internal/reg_unicode.h"

#include "text/utf8.h"

namespace platform::reg {

namespace {

using text::AppendUtf8;
using text::NextCodePoint;
constexpr char32_t kInvalid = text::kBadUtf8;

bool InRange(char32_t cp, char32_t first, char32_t last) { return cp >= first && cp <= last; }

// In the blocks where capitals and small letters alternate, the capital is
// the even (or, with `oddUpper`, the odd) code point of each pair.
char32_t FoldPair(char32_t cp, bool oddUpper) {
    // With `oddUpper` false, 0x100 is even and becomes 0x101, while 0x101 stays. With it true,
    // 0x139 becomes 0x13A.
    const bool isUpper = ((cp & 1u) == 1u) == oddUpper;
    return isUpper ? cp + 1 : cp;
}

// The small letter of a capital; any other code point unchanged.
char32_t FoldCase(char32_t cp) {
    // The tests run from common to rare and the first match returns. Code points left out of the
    // ranges, such as 0xD7 (the multiplication sign) and 0x130, fall through unchanged.
    if (InRange(cp, U'A', U'Z')) return cp + 32;
    if (cp < 0xC0) return cp;
    if (InRange(cp, 0xC0, 0xDE) && cp != 0xD7) return cp + 32;
    if (InRange(cp, 0x100, 0x12F) || InRange(cp, 0x132, 0x137) || InRange(cp, 0x14A, 0x177)) {
        return FoldPair(cp, false);
    }
    if (InRange(cp, 0x139, 0x148) || InRange(cp, 0x179, 0x17E)) return FoldPair(cp, true);
    if (cp == 0x178) return 0xFF;
    // Capital sigma 0x3A3 becomes 0x3C3; the final sigma 0x3C2 is not folded, so it stays a
    // different letter.
    if (InRange(cp, 0x391, 0x3AB) && cp != 0x3A2) return cp + 32;  // Greek
    if (cp == 0x386) return 0x3AC;
    if (InRange(cp, 0x388, 0x38A)) return cp + 37;
    if (cp == 0x38C) return 0x3CC;
    if (InRange(cp, 0x38E, 0x38F)) return cp + 63;
    if (InRange(cp, 0x410, 0x42F)) return cp + 32;  // Cyrillic А..Я
    if (InRange(cp, 0x400, 0x40F)) return cp + 80;  // Ѐ..Џ, Ё among them
    if (InRange(cp, 0x460, 0x481) || InRange(cp, 0x48A, 0x4BF) || InRange(cp, 0x4D0, 0x52F)) {
        return FoldPair(cp, false);
    }
    if (cp == 0x4C0) return 0x4CF;
    if (InRange(cp, 0x4C1, 0x4CE)) return FoldPair(cp, true);
    return cp;
}

// A broken byte compares as the replacement character.
char32_t Folded(char32_t cp) { return cp == kInvalid ? U'\uFFFD' : FoldCase(cp); }

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (NextCodePoint(text, i) == kInvalid) return false;
    }
    return true;
}

bool HasControlChar(std::string_view text) {
    for (char c : text) {
        // The cast matters where char is signed: the bytes of a Cyrillic letter would be negative
        // and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20) return true;
    }
    return false;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any text, since no character takes more UTF-16 units than UTF-8 bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        if (cp == kInvalid) {
            out += u'\uFFFD';
        } else if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // Above 0xFFFF a character takes two units: U+1F600 less 0x10000 is 0xF600, which
            // gives 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Utf16LeBytes(std::string_view text) {
    std::string bytes;
    for (char16_t unit : Utf8ToUtf16(text)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

bool Utf16ToUtf8(std::u16string_view units, std::string& out) {
    out.reserve(out.size() + units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        // A low surrogate is legal only after a high one, and the pair is consumed together below,
        // so one met here stands alone.
        if (InRange(unit, 0xDC00, 0xDFFF)) return false;
        if (!InRange(unit, 0xD800, 0xDBFF)) {
            AppendUtf8(out, unit);
            continue;
        }
        if (i + 1 >= units.size() || !InRange(units[i + 1], 0xDC00, 0xDFFF)) return false;
        // The increment skips the low half. 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t{units[++i]} - 0xDC00));
    }
    return true;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        // Must count as Utf8ToUtf16 writes: one unit for a broken byte, two from 0x10000 up.
        units += cp != kInvalid && cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t k = 0;
    while (i < a.size() && k < b.size()) {
        if (Folded(NextCodePoint(a, i)) != Folded(NextCodePoint(b, k))) return false;
    }
    // Both must be used up, or "ab" would equal "abc".
    return i == a.size() && k == b.size();
}

std::string FoldedName(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        AppendUtf8(folded, Folded(NextCodePoint(name, i)));
    }
    return folded;
}

}  // namespace platform::reg

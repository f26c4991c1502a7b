/*
 * Converts between 1251 bytes and UTF-8, one Unicode code point at a time. Decoding uses
 * arithmetic and a 64-entry table; encoding looks up a reverse table filled by running the decoder
 * over all 256 bytes, so the two directions agree. The string functions loop over these steps.
 */
#include "text/cp1251.h"

#include <array>

#include "text/utf8.h"

namespace text {

namespace {

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F and 0x00..0x7F are ASCII.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98: 0x98 kept as U+0098
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

struct ReverseTable {
    std::array<unsigned char, 0x2200> byCp{};  // every code point 1251 holds is below U+2200
    // Tells a code point 1251 lacks from U+0000, as byCp holds 0 for both.
    std::array<bool, 0x2200> held{};
    ReverseTable() {
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = Cp1251ToUnicode(static_cast<unsigned char>(b));
            byCp[cp] = static_cast<unsigned char>(b);
            held[cp] = true;
        }
    }
};

const ReverseTable& Reverse() {
    static const ReverseTable table;
    return table;
}

}  // namespace

char32_t Cp1251ToUnicode(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    // Only 0x80 to 0xBF get here, so the index stays within 0 to 63: 0x88 reads entry 8, U+20AC.
    return kHigh[b - 0x80];
}

std::optional<unsigned char> UnicodeToCp1251(char32_t cp) {
    const auto& table = Reverse();
    // The size test comes first, keeping larger code points from indexing past the arrays.
    if (cp >= table.held.size() || !table.held[cp]) return std::nullopt;
    return table.byCp[cp];
}

bool Cp1251CanHold(char32_t cp) { return UnicodeToCp1251(cp).has_value(); }

std::string Cp1251ToUtf8(std::string_view win) {
    std::string out;
    out.reserve(win.size() * 2);
    for (char c : win) AppendUtf8(out, Cp1251ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

// Stops at the first character that fails and drops what was converted; *firstBad is written only
// then. Empty input gives an empty string, not nothing.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8, char32_t* firstBad) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        const auto b = UnicodeToCp1251(cp);
        if (!b) {
            if (firstBad) *firstBad = cp == kBadUtf8 ? char32_t{0xFFFD} : cp;
            return std::nullopt;
        }
        out += static_cast<char>(*b);
    }
    return out;
}

std::string CodePointToUtf8(char32_t cp) {
    std::string out;
    AppendUtf8(out, cp);
    return out;
}

}  // namespace text

#include "text/cp1251.h"

#include <array>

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

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i], advancing i; U+FFFD on a broken,
// overlong or surrogate sequence (that byte alone is consumed).
char32_t DecodeUtf8(std::string_view s, size_t& i, bool& broken) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    broken = false;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
    else { ++i; broken = true; return 0xFFFD; }
    if (i + static_cast<size_t>(extra) >= s.size()) { ++i; broken = true; return 0xFFFD; }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; broken = true; return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; broken = true; return 0xFFFD; }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

struct ReverseTable {
    std::array<unsigned char, 0x2200> byCp{};  // every code point 1251 holds is below U+2200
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
    return kHigh[b - 0x80];
}

std::optional<unsigned char> UnicodeToCp1251(char32_t cp) {
    const auto& table = Reverse();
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

std::optional<std::string> Utf8ToCp1251(std::string_view utf8, char32_t* firstBad) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        bool broken = false;
        const char32_t cp = DecodeUtf8(utf8, i, broken);
        const auto b = broken ? std::nullopt : UnicodeToCp1251(cp);
        if (!b) {
            if (firstBad) *firstBad = cp;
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

// UTF-8 values on their way into the store, without a string per value:
// for the many values of an import.
#include <array>
#include <cstdint>
#include <cstring>

#include "cli/cli_support.h"
#include "text/cp1251.h"
#include "text/cp866_text.h"
#include "text/dos_win.h"
#include "text/utf8.h"

namespace cli {

namespace {

constexpr char32_t kTableEnd = 0x800;  // the code points of one and two UTF-8 bytes
constexpr std::int16_t kNotHeld = -1;
constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kTopBits = 0x8080808080808080u;

// Whether all eight bytes are printable ASCII (0x20 to 0x7E): no top bit,
// none that adding 0x60 leaves below 0x80, none that adding 1 lifts to it.
constexpr bool AllPrintable(std::uint64_t w) {
    return (w & kTopBits) == 0 && ((w + 0x60 * kEachByte) & kTopBits) == kTopBits && ((w + kEachByte) & kTopBits) == 0;
}

// The code page 866 byte for each code point below kTableEnd that the
// table takes as itself, as Utf8ToCp1251 and WinCharToDos give it, or
// kNotHeld. Every character the table takes is below kTableEnd.
const std::array<std::int16_t, kTableEnd>& StoreByteOf() {
    static const std::array<std::int16_t, kTableEnd> table = [] {
        std::array<std::int16_t, kTableEnd> t{};
        for (char32_t cp = 0; cp < kTableEnd; ++cp) {
            const auto win = text::UnicodeToCp1251(cp);
            char b = static_cast<char>(win.value_or(0));
            text::WinCharToDos(b);
            t[cp] = win && text::TableCanHold(cp) ? static_cast<std::int16_t>(static_cast<unsigned char>(b)) : kNotHeld;
        }
        return t;
    }();
    return table;
}

}  // namespace

// The common letters take a short path: ASCII runs and the two-byte
// sequences of Cyrillic are decoded here, everything else (and every broken
// sequence) by NextCodePoint, which tells what was wrong.
bool AppendValueToStore(std::string& out, std::string_view utf8, char32_t* bad) {
    const auto& table = StoreByteOf();
    const std::size_t start = out.size();
    out.resize(start + utf8.size());  // never more bytes than the UTF-8 has
    char* to = out.data() + start;
    const auto* from = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = from[i];
        if (lead >= 0x20 && lead < 0x7F) {  // printable ASCII passes as it is, eight bytes at once if it can
            std::uint64_t word;
            if (size - i >= 8 && (std::memcpy(&word, from + i, sizeof word), AllPrintable(word))) {
                std::memcpy(to, &word, sizeof word);
                to += 8;
                i += 8;
            } else {
                *to++ = static_cast<char>(lead);
                ++i;
            }
            continue;
        }
        char32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size && (from[i + 1] & 0xC0) == 0x80) {
            cp = (static_cast<char32_t>(lead & 0x1F) << 6) | (from[i + 1] & 0x3Fu);
            i += 2;
        } else {
            cp = text::NextCodePoint(utf8, i);
        }
        const std::int16_t b = cp < kTableEnd ? table[cp] : kNotHeld;
        if (b == kNotHeld) {
            out.resize(start);
            if (bad) *bad = cp;
            return false;
        }
        *to++ = static_cast<char>(b);
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return true;
}

}  // namespace cli

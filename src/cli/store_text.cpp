// UTF-8 values on their way into the store, without a string per value:
// for the many values of an import.
#include <array>

#include "cli/cli_support.h"
#include "text/cp1251.h"
#include "text/cp866_text.h"
#include "text/tel_var.h"
#include "text/utf8.h"

namespace cli {

namespace {

constexpr char32_t kTableEnd = 0x800;  // the code points of one and two UTF-8 bytes
constexpr std::int16_t kNotHeld = -1;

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

bool AppendValueToStore(std::string& out, std::string_view utf8, char32_t* bad) {
    const auto& table = StoreByteOf();
    const std::size_t start = out.size();
    out.resize(start + utf8.size());  // never more bytes than the UTF-8 has
    char* to = out.data() + start;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0x20 && lead < 0x7F) {  // printable ASCII passes as it is
            *to++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        const char32_t cp = text::NextCodePoint(utf8, i);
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

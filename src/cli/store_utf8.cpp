/*
 * Fills the 256-entry table once, on first use, through the string converters; whole values then
 * go through it into room sized for the worst case, cut back afterwards.
 */
#include "cli/store_utf8.h"

#include "text/cp1251.h"
#include "text/dos_win.h"

namespace cli {

const Utf8OfStoreBytes& DosByteToUtf8() {
    static const Utf8OfStoreBytes table = [] {
        Utf8OfStoreBytes t{};
        for (int b = 0; b < 256; ++b) {
            const std::string utf8 = text::Cp1251ToUtf8(DosToWin(std::string(1, static_cast<char>(b))));
            t[b].len = static_cast<unsigned char>(utf8.copy(t[b].bytes, sizeof t[b].bytes));
        }
        return t;
    }();
    return table;
}

void AppendFromStore(std::string& out, std::string_view dos) {
    const std::size_t start = out.size();
    // Five bytes get 5 * 3 + 1 = 16: the last slot written may run one byte past its form.
    out.resize(start + dos.size() * kUtf8PerStoreByte + kPutSlack);
    const char* end = PutFromStore(out.data() + start, dos);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string FromStore(const std::string& dos) {
    std::string out;
    AppendFromStore(out, dos);
    return out;
}

}  // namespace cli

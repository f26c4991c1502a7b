// Code page 866 from the store -> UTF-8, as the window would show each
// byte (DosToWin, then 1251): every value a listing or an export writes
// goes through here, so each byte costs one look-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace cli {

// The most UTF-8 bytes one code page 866 byte becomes, and the bytes
// PutFromStore may write past what it gives back.
inline constexpr std::size_t kUtf8PerStoreByte = 3;
inline constexpr std::size_t kPutSlack = 1;

// A byte's UTF-8 form in one four-byte slot, written whole: cheaper than
// writing its length's worth, and the next byte's form covers the rest.
struct Utf8OfByte {
    char bytes[kUtf8PerStoreByte];
    unsigned char len;
};
static_assert(sizeof(Utf8OfByte) == kUtf8PerStoreByte + kPutSlack && sizeof(Utf8OfByte) == sizeof(std::uint32_t));
using Utf8OfStoreBytes = std::array<Utf8OfByte, 256>;
const Utf8OfStoreBytes& DosByteToUtf8();

// Writes the UTF-8 form of one byte at `at` and returns its end; `at` has
// room for kUtf8PerStoreByte + kPutSlack bytes.
inline char* PutFromStore(char* at, char dos, const Utf8OfStoreBytes& table) {
    const Utf8OfByte& u = table[static_cast<unsigned char>(dos)];
    const std::size_t len = u.len;  // read first: the write below may alias the table
    std::uint32_t slot;
    std::memcpy(&slot, &u, sizeof slot);
    std::memcpy(at, &slot, sizeof slot);
    return at + len;
}

// The same for a value: `at` has room for kUtf8PerStoreByte * dos.size() +
// kPutSlack bytes.
inline char* PutFromStore(char* at, std::string_view dos, const Utf8OfStoreBytes& table = DosByteToUtf8()) {
    for (const char c : dos) at = PutFromStore(at, c, table);
    return at;
}

// The same, trailing blanks kept, onto a string.
void AppendFromStore(std::string& out, std::string_view dos);
std::string FromStore(const std::string& dos);

}  // namespace cli

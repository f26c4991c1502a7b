// A field as the found list keeps it: without the blanks that end it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace store {

// The field's length without the blanks that end it. Eight bytes at a time
// from the end: most fields end in a run of blanks, and a search that finds
// every record, or an export, takes the length of every field of the table.
inline std::size_t KeptLen(const char* field, std::size_t len) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020u;
    if constexpr (std::endian::native == std::endian::little) {
        for (; len >= 8; len -= 8) {
            std::uint64_t word;
            std::memcpy(&word, field + len - 8, sizeof word);
            // The field's last byte is the word's top one: the zero bytes
            // on top of the difference are the blanks.
            if (const std::uint64_t other = word ^ kBlanks; other != 0)
                return len - static_cast<std::size_t>(std::countl_zero(other)) / 8;
        }
        if (len >= 4) {  // the short fields (a house, a flat) and what the words leave
            std::uint32_t half;
            std::memcpy(&half, field + len - 4, sizeof half);
            if (const std::uint32_t other = half ^ static_cast<std::uint32_t>(kBlanks); other != 0)
                return len - static_cast<std::size_t>(std::countl_zero(other)) / 8;
            len -= 4;
        }
    }
    while (len > 0 && field[len - 1] == ' ') --len;
    return len;
}

}  // namespace store

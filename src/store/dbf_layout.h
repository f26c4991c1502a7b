// The bytes of the table file's layout that more than one part of the
// store reads or writes: the sizes of the header and its descriptors, the
// marks, and the little-endian numbers of the header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace store::dbf {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kFieldCount = 5;
inline constexpr std::int64_t kMinFileSize = kHeaderSize + kFieldCount * kDescriptorSize;  // 192
inline constexpr std::uint16_t kMaxRecLen = 255;
inline constexpr char kEndMark = 0x1A;
inline constexpr char kBlank = ' ';

inline std::uint16_t LE16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::int32_t LE32(const unsigned char* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

}  // namespace store::dbf

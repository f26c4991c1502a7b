// Little-endian numbers in a byte buffer, as the table file's header and
// the registry's binary blocks store every number: one set of helpers for
// each width, so that no reader spells the shifts again.
#pragma once

#include <cstdint>

namespace platform {

inline std::uint16_t GetLE16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t GetLE32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void PutLE16(unsigned char* p, std::uint16_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

inline void PutLE32(unsigned char* p, std::uint32_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

// The same read from text bytes, as the registry's files hand them over.
inline std::uint16_t GetLE16(const char* p) { return GetLE16(reinterpret_cast<const unsigned char*>(p)); }
inline std::uint32_t GetLE32(const char* p) { return GetLE32(reinterpret_cast<const unsigned char*>(p)); }

}  // namespace platform

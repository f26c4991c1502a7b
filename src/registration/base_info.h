// The registration of the table in use, BaseInfo: 336 bytes, kept in memory
// exactly as they stand in the registry value IDBase, so that what is read
// is written back unchanged wherever the program does not set a member.
//
//   0   4  RecCount     signed 32-bit, little-endian
//   4  70  Layout       five entries of 14 bytes, surname, phone, street,
//                       house, flat: a length byte (10), the ten name bytes,
//                       one padding byte, the field length (16-bit)
//  74 256  BaseFileName a length byte and 255 bytes of path
// 330   2  padding
// 332   4  StreetCount  signed 32-bit
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/base.h"

namespace registration {

class RegistrationBlock {
public:
    static constexpr std::size_t kSize = 336;
    static constexpr std::size_t kMaxFileName = 255;
    using Bytes = std::array<std::uint8_t, kSize>;

    std::int32_t RecCount() const;
    void SetRecCount(std::int32_t count);

    // The five entries, in the store's order of its field layout.
    store::FieldLayoutEntry Layout(std::size_t entry) const;
    void SetLayout(const store::FieldLayoutEntries& layout);
    // True when every entry equals the store's, the name as a whole (its
    // length byte and ten bytes) and the length as a number.
    bool LayoutMatches(const store::FieldLayoutEntries& layout) const;

    // The path in the platform's 8-bit path encoding.
    std::string BaseFileName() const;
    // Refuses (returns false, changes nothing) a path longer than 255 bytes:
    // cutting it would name another file.
    bool SetBaseFileName(const std::string& path);

    std::int32_t StreetCount() const;
    void SetStreetCount(std::int32_t count);

    Bytes& Raw() { return bytes_; }
    const Bytes& Raw() const { return bytes_; }

private:
    Bytes bytes_{};
};

}  // namespace registration

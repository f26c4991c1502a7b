// The saved settings, Options: 32 bytes, kept in memory exactly as they
// stand in the registry value Option, padding included.
//
//   0  1  SaveSettings   boolean, 1 or 0
//   4  4  MainTop        signed 32-bit, little-endian
//   8  4  MainLeft
//  12  4  AboutTop
//  16  4  AboutLeft
//  20  1  SortIndex      0 to 3
//  24  4  SavedSortDir   -1 or +1
//  28  1  EditMode       boolean, 1 or 0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace registration {

class TOptions {
public:
    static constexpr std::size_t kSize = 32;
    using Bytes = std::array<std::uint8_t, kSize>;

    bool SaveSettings() const { return bytes_[0] != 0; }
    void SetSaveSettings(bool on) { bytes_[0] = on ? 1 : 0; }
    std::int32_t MainTop() const { return Get32(4); }
    void SetMainTop(std::int32_t v) { Put32(4, v); }
    std::int32_t MainLeft() const { return Get32(8); }
    void SetMainLeft(std::int32_t v) { Put32(8, v); }
    std::int32_t AboutTop() const { return Get32(12); }
    void SetAboutTop(std::int32_t v) { Put32(12, v); }
    std::int32_t AboutLeft() const { return Get32(16); }
    void SetAboutLeft(std::int32_t v) { Put32(16, v); }
    std::uint8_t SortIndex() const { return bytes_[20]; }
    void SetSortIndex(std::uint8_t v) { bytes_[20] = v; }
    std::int32_t SavedSortDir() const { return Get32(24); }
    void SetSavedSortDir(std::int32_t v) { Put32(24, v); }
    bool EditMode() const { return bytes_[28] != 0; }
    void SetEditMode(bool on) { bytes_[28] = on ? 1 : 0; }

    // True when every member holds a value the program can restore: both
    // booleans 0 or 1, a sort index 0 to 3, a direction -1 or +1. Any place
    // will do; restoring moves a window that would stand off every screen.
    bool Restorable() const {
        return bytes_[0] <= 1 && bytes_[28] <= 1 && bytes_[20] <= 3 && (SavedSortDir() == -1 || SavedSortDir() == 1);
    }

    Bytes& Raw() { return bytes_; }
    const Bytes& Raw() const { return bytes_; }

private:
    std::int32_t Get32(std::size_t at) const {
        std::uint32_t v = 0;
        for (std::size_t i = 4; i-- > 0;) v = (v << 8) | bytes_[at + i];
        return static_cast<std::int32_t>(v);
    }
    void Put32(std::size_t at, std::int32_t value) {
        auto v = static_cast<std::uint32_t>(value);
        for (std::size_t i = 0; i < 4; ++i, v >>= 8) bytes_[at + i] = static_cast<std::uint8_t>(v & 0xFF);
    }

    Bytes bytes_{};
};

}  // namespace registration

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

#include "file/little_endian.h"

namespace registration {

class SettingsBlock {
public:
    static constexpr std::size_t kSize = 32;
    using Bytes = std::array<std::uint8_t, kSize>;

    // Where each member stands, as the table above lays them out.
    static constexpr std::size_t kSaveSettingsAt = 0;
    static constexpr std::size_t kMainTopAt = 4;
    static constexpr std::size_t kMainLeftAt = 8;
    static constexpr std::size_t kAboutTopAt = 12;
    static constexpr std::size_t kAboutLeftAt = 16;
    static constexpr std::size_t kSortIndexAt = 20;
    static constexpr std::size_t kSavedSortDirAt = 24;
    static constexpr std::size_t kEditModeAt = 28;

    bool SaveSettings() const { return bytes_[kSaveSettingsAt] != 0; }
    void SetSaveSettings(bool on) { bytes_[kSaveSettingsAt] = on ? 1 : 0; }
    std::int32_t MainTop() const { return Get32(kMainTopAt); }
    void SetMainTop(std::int32_t v) { Put32(kMainTopAt, v); }
    std::int32_t MainLeft() const { return Get32(kMainLeftAt); }
    void SetMainLeft(std::int32_t v) { Put32(kMainLeftAt, v); }
    std::int32_t AboutTop() const { return Get32(kAboutTopAt); }
    void SetAboutTop(std::int32_t v) { Put32(kAboutTopAt, v); }
    std::int32_t AboutLeft() const { return Get32(kAboutLeftAt); }
    void SetAboutLeft(std::int32_t v) { Put32(kAboutLeftAt, v); }
    std::uint8_t SortIndex() const { return bytes_[kSortIndexAt]; }
    void SetSortIndex(std::uint8_t v) { bytes_[kSortIndexAt] = v; }
    std::int32_t SavedSortDir() const { return Get32(kSavedSortDirAt); }
    void SetSavedSortDir(std::int32_t v) { Put32(kSavedSortDirAt, v); }
    bool EditMode() const { return bytes_[kEditModeAt] != 0; }
    void SetEditMode(bool on) { bytes_[kEditModeAt] = on ? 1 : 0; }

    // True when every member holds a value the program can restore: both
    // booleans 0 or 1, a sort index 0 to 3, a direction -1 or +1. Any place
    // will do; restoring moves a window that would stand off every screen.
    bool Restorable() const {
        return bytes_[kSaveSettingsAt] <= 1 && bytes_[kEditModeAt] <= 1 && bytes_[kSortIndexAt] <= 3 &&
               (SavedSortDir() == -1 || SavedSortDir() == 1);
    }

    Bytes& Raw() { return bytes_; }
    const Bytes& Raw() const { return bytes_; }

private:
    std::int32_t Get32(std::size_t at) const { return static_cast<std::int32_t>(platform::GetLE32(&bytes_[at])); }
    void Put32(std::size_t at, std::int32_t value) {
        platform::PutLE32(&bytes_[at], static_cast<std::uint32_t>(value));
    }

    Bytes bytes_{};
};

}  // namespace registration

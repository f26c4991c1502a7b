// The record's shape: how many fields a record has, the order the file
// keeps them in, the order of the field layout and the map between the two,
// and the captions every listing heads them with. Everything that walks a
// record's fields, in the store, the command line or the window, counts and
// orders them from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace store {

inline constexpr std::size_t kFieldCount = 5;

// The layout's order: the file's first field, the phone, is the second
// entry; the registration keeps the layout in the same order.
enum FieldIndex : std::size_t { fiFIO = 0, fiTel = 1, fiUl = 2, fiDom = 3, fiKv = 4 };

// The file's order, which is also the order of the columns of every
// listing: column c holds field kFileOrder[c].
inline constexpr std::array<FieldIndex, kFieldCount> kFileOrder = {fiTel, fiFIO, fiUl, fiDom, fiKv};

// The column (place in the file's order) of a field: kFileOrder's inverse.
constexpr std::size_t FileColumnOf(FieldIndex field) {
    for (std::size_t c = 0; c < kFieldCount; ++c)
        if (kFileOrder[c] == field) return c;
    return kFieldCount;
}
static_assert(FileColumnOf(fiTel) == 0 && FileColumnOf(fiFIO) == 1 && FileColumnOf(fiKv) == 4);

// The columns' captions, in UTF-8, by column: the window's grid and the
// command line's header lines both say these.
inline constexpr std::array<const char*, kFieldCount> kColumnCaptions = {"Телефон", "Фамилия", "Улица", "Дом", "Кв"};

struct FieldLayoutEntry {
    std::string Name;  // the descriptor's first ten bytes, NULs included
    std::uint16_t Len = 0;

    bool operator==(const FieldLayoutEntry&) const = default;
};

// By FieldIndex.
using FieldLayoutEntries = std::array<FieldLayoutEntry, kFieldCount>;

}  // namespace store

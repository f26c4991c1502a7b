// Ordering found entries by keys of their fields: every entry's key has
// the same length, its fields' lengths in the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/found_list.h"

namespace store {

// An entry's key is its fields `fields` one after the other, each filled
// with blanks to its length, as the table holds them.
struct FoundKey {
    const FoundList* list = nullptr;
    std::array<std::uint8_t, 3> fields{};  // by TFieldIndex
    std::size_t parts = 0;                 // how many of `fields` the key has
};

struct KeySortOptions {
    bool descending = false;
    unsigned threads = 0;                   // 0: as many as the machine has cores
    std::uint32_t parallelFrom = 1u << 16;  // shorter lists are sorted on the calling thread
};

// The entries' indices in the order of their keys, compared byte by byte
// as unsigned values; equal keys stand in the order of their indices, in
// either direction, so the result depends on the keys alone.
std::vector<std::uint32_t> SortByKey(const FoundKey& key, const KeySortOptions& options);

}  // namespace store

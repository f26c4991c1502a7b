// Ordering entries by fixed-length byte keys, as the found list's sorts
// need it: every entry's key has the same length and lies at the same
// place in entries laid one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace store {

// Entry i's key is `keyLen` bytes at `base + i * stride`.
struct KeyColumn {
    const char* base = nullptr;
    std::size_t stride = 0;
    std::size_t keyLen = 0;
    std::uint32_t count = 0;
};

struct KeySortOptions {
    bool descending = false;
    unsigned threads = 0;                   // 0: as many as the machine has cores
    std::uint32_t parallelFrom = 1u << 16;  // shorter lists are sorted on the calling thread
};

// The entries' indices in the order of their keys, compared byte by byte
// as unsigned values; equal keys stand in the order of their indices, in
// either direction, so the result depends on the keys alone.
std::vector<std::uint32_t> SortByKey(const KeyColumn& keys, const KeySortOptions& options);

}  // namespace store

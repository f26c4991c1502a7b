// Ordering found entries by keys of their fields: every entry's key has
// the same length, its fields' lengths in the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "store/internal/found_list.h"

namespace store {

// An entry's key is its fields `fields` one after the other, each filled
// with blanks to its length, as the table holds them.
struct FoundKey {
    const FoundList* list = nullptr;
    std::array<std::uint8_t, 3> fields{};  // by FieldIndex
    std::size_t parts = 0;                 // how many of `fields` the key has
};

struct KeySortOptions {
    bool descending = false;
    unsigned threads = 0;                   // 0: as many as the machine has cores
    std::uint32_t parallelFrom = 1u << 16;  // shorter lists are sorted on the calling thread
};

// Room taken with malloc, so that it can be cut down where it lies.
struct FreeRoom {
    void operator()(unsigned char* p) const { std::free(p); }
};
using SortRoom = std::unique_ptr<unsigned char[], FreeRoom>;

// Entry indices in sorted order, kept at the front of the room the sort
// itself took, the rest given back: sorting a long list needs no second
// array for its result.
class SortedOrder {
public:
    SortedOrder() = default;
    SortedOrder(SortRoom room, std::size_t size) : room_(std::move(room)), size_(size) {}

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::uint32_t operator[](std::size_t i) const {
        std::uint32_t index;
        std::memcpy(&index, room_.get() + i * sizeof index, sizeof index);
        return index;
    }
    void clear() {
        room_.reset();
        size_ = 0;
    }
    void Reverse();
    std::vector<std::uint32_t> ToVector() const;

private:
    SortRoom room_;
    std::size_t size_ = 0;
};

// The entries' indices in the order of their keys, compared byte by byte
// as unsigned values; equal keys stand in the order of their indices, in
// either direction, so the result depends on the keys alone.
SortedOrder SortByKey(const FoundKey& key, const KeySortOptions& options);

}  // namespace store

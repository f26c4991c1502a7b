// The found list's entries: the five fields of each found record as the
// table held them at the search, with its record number. A field is kept
// without the blanks that end it, and given back filled with blanks to its
// length in the table: a phone book's fields are half blanks, and a list of
// every record of a large table is the program's largest piece of memory.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "file/page_buffer.h"
#include "store/fields.h"

namespace store {

class FoundList {
public:
    // Field lengths and their offsets in a record image, by FieldIndex.
    using FieldLens = std::array<std::uint16_t, kFieldCount>;

    // Empties the list for entries of fields of these lengths, taken from
    // images at these offsets; keeps the room for the next list.
    void Start(const FieldLens& lens, const FieldLens& offsets);
    void Clear();

    // Room for `entries` more entries added one by one.
    void Reserve(std::size_t entries);
    void Add(const char* image, std::int32_t recNo);

    // Filling on several threads: run r of `runs` gets its own cursor,
    // starting at the slot its first entry would take if every entry before
    // it were added, and room for as many entries as there are slots up to
    // the next run's first one. Adds through different cursors may run at
    // once. JoinRuns then makes the runs' entries, in the order of the runs
    // given, the list; a run left out counts for nothing.
    struct RunCursor {
        std::size_t slot = 0;
        std::size_t added = 0;
        std::size_t firstSlot = 0;
        std::size_t byte = 0;      // where the run's next entry goes
        std::size_t chunkEnd = 0;  // the end of the chunk it writes in
    };
    void ReserveRuns(std::size_t entries, unsigned runs);  // room for slots [0, entries)
    RunCursor RunFrom(std::size_t firstSlot) const;
    void AddInRun(RunCursor& run, const char* image, std::int32_t recNo);
    void JoinRuns(std::span<const RunCursor> runs);

    // Keeps the entries whose `keep` byte is not 0, in their order; their
    // bytes stay where they are, so nothing is copied but their places.
    void KeepOnly(std::span<const char> keep);

    std::size_t Count() const { return count_; }
    std::uint16_t FieldLen(std::size_t field) const { return lens_[field]; }
    std::int32_t RecNo(std::size_t index) const { return RecNos()[index]; }

    // Entry `index`'s fields by FieldIndex, without their closing blanks:
    // views valid until the list changes.
    void Values(std::size_t index, std::array<std::string_view, kFieldCount>& values) const {
        ValuesOf(Entry(index), values);
    }
    // The same in two steps, for a loop that first learns where many
    // entries lie and then reads them.
    const char* Entry(std::size_t index) const { return bytes_.Data() + Offsets()[index]; }
    static void ValuesOf(const char* entry, std::array<std::string_view, kFieldCount>& values);
    std::string_view Value(std::size_t index, std::size_t field) const;
    // A field filled with blanks to its length, as the table holds it.
    void Field(std::size_t index, std::size_t field, std::string& out) const;
    // Ask for an entry ahead of use, as a sorted list is read in no order
    // the memory can guess: first for its place in the list (where its
    // bytes lie, its record number), then, some entries later, when that
    // place is at hand, for its bytes.
    void PrefetchPlace(std::size_t index) const;
    void Prefetch(std::size_t index) const { PrefetchEntry(Entry(index)); }
    static void PrefetchEntry(const char* entry);

private:
    // An entry is the five kept lengths, one byte each (a record is at most
    // 255 bytes), then the kept bytes of the five fields in turn.
    static constexpr std::size_t kLenBytes = kFieldCount;

    std::size_t Write(char* at, const char* image) const;  // the entry's bytes
    void ReserveSlots(std::size_t entries);                // places and record numbers
    void TakeChunk(RunCursor& run);
    std::uint64_t* Offsets() { return reinterpret_cast<std::uint64_t*>(offsets_.Data()); }
    const std::uint64_t* Offsets() const { return reinterpret_cast<const std::uint64_t*>(offsets_.Data()); }
    std::int32_t* RecNos() { return reinterpret_cast<std::int32_t*>(recNos_.Data()); }
    const std::int32_t* RecNos() const { return reinterpret_cast<const std::int32_t*>(recNos_.Data()); }

    FieldLens lens_{};
    FieldLens imageOffsets_{};
    std::size_t entryMax_ = kLenBytes;  // the bytes of an entry whose fields end in no blank
    std::size_t count_ = 0;
    // Runs write their entries in chunks of the room taken in turn, so that
    // the bytes of all runs lie together whatever each run finds.
    std::atomic<std::size_t> chunksTaken_{0};
    // Entry bytes, each entry's place in them, and its record number, in
    // pages of their own: filled once, on several threads, without moving.
    platform::PageBuffer bytes_;
    platform::PageBuffer offsets_;
    platform::PageBuffer recNos_;
};

}  // namespace store

#include "store/internal/found_list.h"

#include <algorithm>
#include <cstring>

#include "store/internal/kept_field.h"

namespace store {

void FoundList::Start(const FieldLens& lens, const FieldLens& offsets) {
    Clear();
    lens_ = lens;
    imageOffsets_ = offsets;
    entryMax_ = kLenBytes;
    for (std::uint16_t len : lens) entryMax_ += len;
}

void FoundList::Clear() {
    bytes_.Clear();
    offsets_.Clear();
    recNos_.Clear();
    count_ = 0;
}

void FoundList::Reserve(std::size_t entries) {
    bytes_.Reserve(bytes_.Size() + entries * entryMax_);
    ReserveSlots(entries);
}

void FoundList::ReserveSlots(std::size_t entries) {
    offsets_.Reserve(offsets_.Size() + entries * sizeof(std::uint64_t));
    recNos_.Reserve(recNos_.Size() + entries * sizeof(std::int32_t));
}

std::size_t FoundList::Write(char* at, const char* image) const {
    char* to = at + kLenBytes;
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        const char* field = image + imageOffsets_[f];
        const std::size_t kept = KeptLen(field, lens_[f]);
        at[f] = static_cast<char>(kept);
        std::memcpy(to, field, kept);
        to += kept;
    }
    return static_cast<std::size_t>(to - at);
}

void FoundList::Add(const char* image, std::int32_t recNo) {
    const std::size_t at = bytes_.Size();
    char* entry = bytes_.Extend(entryMax_);
    bytes_.Truncate(at + Write(entry, image));  // the blanks' room goes back
    const std::uint64_t offset = at;
    std::memcpy(offsets_.Extend(sizeof offset), &offset, sizeof offset);
    std::memcpy(recNos_.Extend(sizeof recNo), &recNo, sizeof recNo);
    ++count_;
}

namespace {

// Small beside a list worth several threads, large beside an entry: a
// run's last chunk, partly filled, costs little.
constexpr std::size_t kChunk = 256 * 1024;

}  // namespace

// A run closes a chunk only when the next entry does not fit, so each
// closed chunk holds more than kChunk - entryMax_ bytes of entries; each
// run leaves at most one chunk partly filled.
void FoundList::ReserveRuns(std::size_t entries, unsigned runs) {
    Clear();
    ReserveSlots(entries);
    const std::size_t chunks = entries * entryMax_ / (kChunk - entryMax_) + runs + 1;
    bytes_.Reserve(chunks * kChunk);
    chunksTaken_ = 0;
}

FoundList::RunCursor FoundList::RunFrom(std::size_t firstSlot) const {
    RunCursor run;
    run.slot = run.firstSlot = firstSlot;
    return run;
}

void FoundList::TakeChunk(RunCursor& run) {
    // Within the room: ReserveRuns counted the chunks the runs can take.
    const std::size_t chunk = chunksTaken_.fetch_add(1, std::memory_order_relaxed);
    run.byte = chunk * kChunk;
    run.chunkEnd = run.byte + kChunk;
}

void FoundList::AddInRun(RunCursor& run, const char* image, std::int32_t recNo) {
    if (run.chunkEnd - run.byte < entryMax_) TakeChunk(run);
    Offsets()[run.slot] = run.byte;
    RecNos()[run.slot] = recNo;
    run.byte += Write(bytes_.Data() + run.byte, image);
    ++run.slot;
    ++run.added;
}

// The runs' slots are moved together; their bytes stay where they were
// written, each entry's place telling where.
void FoundList::JoinRuns(std::span<const RunCursor> runs) {
    std::size_t total = 0;
    for (const RunCursor& run : runs) {
        if (run.firstSlot != total) {
            std::memmove(Offsets() + total, Offsets() + run.firstSlot, run.added * sizeof(std::uint64_t));
            std::memmove(RecNos() + total, RecNos() + run.firstSlot, run.added * sizeof(std::int32_t));
        }
        total += run.added;
    }
    bytes_.Extend(chunksTaken_ * kChunk);
    offsets_.Extend(total * sizeof(std::uint64_t));
    recNos_.Extend(total * sizeof(std::int32_t));
    count_ = total;
}

void FoundList::KeepOnly(std::span<const char> keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        if (!keep[i]) continue;
        Offsets()[kept] = Offsets()[i];
        RecNos()[kept] = RecNos()[i];
        ++kept;
    }
    offsets_.Truncate(kept * sizeof(std::uint64_t));
    recNos_.Truncate(kept * sizeof(std::int32_t));
    count_ = kept;
}

std::string_view FoundList::Value(std::size_t index, std::size_t field) const {
    const char* entry = Entry(index);
    const char* at = entry + kLenBytes;
    for (std::size_t f = 0; f < field; ++f) at += static_cast<unsigned char>(entry[f]);
    return {at, static_cast<unsigned char>(entry[field])};
}

void FoundList::ValuesOf(const char* entry, std::array<std::string_view, kFieldCount>& values) {
    const char* at = entry + kLenBytes;
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        const std::size_t kept = static_cast<unsigned char>(entry[f]);
        values[f] = {at, kept};
        at += kept;
    }
}

void FoundList::Field(std::size_t index, std::size_t field, std::string& out) const {
    out.assign(Value(index, field));
    out.resize(lens_[field], ' ');
}

namespace {

void PrefetchBytes(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;  // a hint only: compilers without it read the bytes when they are used
#endif
}

}  // namespace

void FoundList::PrefetchPlace(std::size_t index) const {
    PrefetchBytes(Offsets() + index);
    PrefetchBytes(RecNos() + index);
}

void FoundList::PrefetchEntry(const char* entry) {
    PrefetchBytes(entry);
    PrefetchBytes(entry + 64);  // an entry may cross into the next line
}

}  // namespace store

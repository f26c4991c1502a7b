#include "store/found_list.h"

#include <algorithm>
#include <cstring>

namespace store {

namespace {

constexpr std::size_t kFieldCount = 5;

// The field's length without the blanks that end it.
std::size_t KeptLen(const char* field, std::size_t len) {
    while (len > 0 && field[len - 1] == ' ') --len;
    return len;
}

}  // namespace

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

// Each run's bytes begin on a large page of their own (JoinRuns), which
// costs each run up to a page of room more.
void FoundList::ReserveRuns(std::size_t entries, unsigned runs) {
    Clear();
    Reserve(entries);
    bytes_.Reserve(entries * entryMax_ + (runs + std::size_t{1}) * platform::PageBuffer::kLargePage);
}

FoundList::RunCursor FoundList::RunFrom(std::size_t firstSlot, unsigned run) const {
    constexpr std::size_t kPage = platform::PageBuffer::kLargePage;
    RunCursor cursor;
    cursor.slot = cursor.firstSlot = firstSlot;
    cursor.byte = cursor.firstByte = ((firstSlot * entryMax_ + kPage - 1) & ~(kPage - 1)) + run * kPage;
    return cursor;
}

void FoundList::AddInRun(RunCursor& run, const char* image, std::int32_t recNo) {
    Offsets()[run.slot] = run.byte;
    RecNos()[run.slot] = recNo;
    run.byte += Write(bytes_.Data() + run.byte, image);
    ++run.slot;
    ++run.added;
}

// The runs' slots are moved together; their bytes stay where they were
// written. The system hands out the room's large pages whole on the first
// write: a run's bytes begin on a page of their own, so that no page holds
// two runs, and the rest of the page in which they end, which holds
// nothing of the list, is given back here; without that a list of every
// record would hold up to a page of nothing for each thread. Pages farther
// from the bytes, never touched or kept as room from an earlier list, stay
// as they are.
void FoundList::JoinRuns(std::span<const RunCursor> runs) {
    constexpr std::size_t kPage = platform::PageBuffer::kLargePage;
    const auto giveBackBetween = [this](std::size_t end, std::size_t next) {  // the gap after bytes ending at `end`
        const std::size_t endPage = (end + kPage - 1) & ~(kPage - 1);
        const std::size_t nextPage = next & ~(kPage - 1);
        bytes_.Discard(end, std::min(next, endPage));
        bytes_.Discard(std::max(end, nextPage), next);
    };
    std::size_t total = 0;
    std::size_t end = 0;
    for (const RunCursor& run : runs) {
        if (run.firstSlot != total) {
            std::memmove(Offsets() + total, Offsets() + run.firstSlot, run.added * sizeof(std::uint64_t));
            std::memmove(RecNos() + total, RecNos() + run.firstSlot, run.added * sizeof(std::int32_t));
        }
        if (run.added > 0) {
            giveBackBetween(end, run.firstByte);
            end = run.byte;
        }
        total += run.added;
    }
    giveBackBetween(end, bytes_.Room());
    bytes_.Extend(end);
    offsets_.Extend(total * sizeof(std::uint64_t));
    recNos_.Extend(total * sizeof(std::int32_t));
    count_ = total;
}

std::string_view FoundList::Value(std::size_t index, std::size_t field) const {
    const char* entry = Entry(index);
    const char* at = entry + kLenBytes;
    for (std::size_t f = 0; f < field; ++f) at += static_cast<unsigned char>(entry[f]);
    return {at, static_cast<unsigned char>(entry[field])};
}

void FoundList::Values(std::size_t index, std::array<std::string_view, 5>& values) const {
    const char* entry = Entry(index);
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

void FoundList::Prefetch(std::size_t index) const {
    const char* entry = Entry(index);
    PrefetchBytes(entry);
    PrefetchBytes(entry + 64);  // an entry may cross into the next line
}

}  // namespace store

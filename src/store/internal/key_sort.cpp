// A sort of fixed-length byte keys bounded by memory bandwidth rather than
// by cache misses: each entry's index travels with twelve bytes of its key
// in a compact array, the array is sorted by those bytes, and only runs that
// tie are given their next twelve bytes and sorted again, so an entry is
// read once per round it ties in, never once per comparison. Large lists
// are first spread into buckets by splitters drawn from a sample and the
// buckets sorted on all cores; on one core the whole list is sorted at
// once. Long ranges are sorted by radix, short ones by comparisons.
#include "store/internal/key_sort.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <utility>

#include "store/on_threads.h"

namespace store {

namespace {

constexpr std::size_t kChunk = 12;         // key bytes an item carries
constexpr std::size_t kPrefetchAhead = 8;  // items whose keys are asked for before use
constexpr std::size_t kBucketsPerThread = 16;
constexpr std::size_t kMaxBuckets = 4096;
constexpr std::size_t kSamplesPerBucket = 32;

// Twelve key bytes from some depth on, as two numbers that compare as the
// bytes do, and the entry's index. For a descending sort the bytes are
// inverted, so that the smaller item always goes first.
struct Item {
    std::uint64_t hi;
    std::uint32_t lo;
    std::uint32_t index;
};
static_assert(sizeof(Item) == 16, "an item is two words: four fill a cache line");

bool SameChunk(const Item& a, const Item& b) { return a.hi == b.hi && a.lo == b.lo; }

bool ChunkBefore(const Item& a, const Item& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

// Equal keys fall back on the index, which makes the order a function of the
// keys alone whatever the list's order before.
bool Before(const Item& a, const Item& b) {
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.lo != b.lo) return a.lo < b.lo;
    return a.index < b.index;
}

// The key of an entry is drawn from where the list keeps its fields, each
// field's blanks put back as its kept bytes run out.
class ChunkReader {
public:
    ChunkReader(const FoundKey& key, bool descending)
        : list_(*key.list), key_(key), flip_(descending ? ~std::uint64_t{0} : 0) {
        for (std::size_t p = 0; p < key.parts; ++p) keyLen_ += list_.FieldLen(key.fields[p]);
    }

    const char* EntryOf(std::uint32_t index) const { return list_.Entry(index); }

    Item At(std::uint32_t index, std::size_t depth) const { return AtEntry(list_.Entry(index), index, depth); }

    // Past the key's end the chunk is filled with zero bytes, the same for
    // every key, so it never decides an order.
    Item AtEntry(const char* entry, std::uint32_t index, std::size_t depth) const {
        unsigned char bytes[kChunk] = {};
        BytesAt(entry, depth, kChunk, bytes);
        return Packed(bytes, index);
    }

    // The key's bytes [from, from + n) that lie within it, at `out`.
    void BytesAt(const char* entry, std::size_t from, std::size_t n, unsigned char* out) const {
        std::size_t filled = 0;
        std::size_t partStart = 0;  // where the part begins in the key
        std::array<std::string_view, kFieldCount> values;
        FoundList::ValuesOf(entry, values);
        for (std::size_t p = 0; p < key_.parts && filled < n; ++p) {
            const std::size_t field = key_.fields[p];
            const std::size_t len = list_.FieldLen(field);
            const std::size_t at = from + filled - partStart;  // within this part, when below len
            partStart += len;
            if (at >= len) continue;
            const std::string_view kept = values[field];
            const std::size_t take = std::min(n - filled, len - at);
            const std::size_t copied = at < kept.size() ? std::min(take, kept.size() - at) : 0;
            std::memcpy(out + filled, kept.data() + at, copied);
            std::memset(out + filled + copied, ' ', take - copied);
            filled += take;
        }
    }

    // Twelve key bytes as an item: for a descending sort inverted.
    Item Packed(const unsigned char* bytes, std::uint32_t index) const {
        std::uint64_t hi = 0;
        for (std::size_t i = 0; i < 8; ++i) hi = (hi << 8) | bytes[i];
        std::uint32_t lo = 0;
        for (std::size_t i = 8; i < kChunk; ++i) lo = (lo << 8) | bytes[i];
        return {hi ^ flip_, lo ^ static_cast<std::uint32_t>(flip_), index};
    }

    std::size_t KeyLen() const { return keyLen_; }

private:
    const FoundList& list_;
    FoundKey key_;
    std::size_t keyLen_ = 0;
    std::uint64_t flip_;
};

// The most bytes a key has: three fields of at most 255 bytes.
constexpr std::size_t kMostKeyBytes = 3 * 255;

// Gives the items of a run, whose keys agree on their first `depth` bytes,
// their chunks at the first depth from `depth` on, in steps of twelve, at
// which some entry of the run differs from the run's first: chunks that the
// whole run shares (a street's blanks, a surname's) are stepped over in the
// same read of each entry, not in a round of reads each. Returns that
// depth, or the key's length when the whole run ties.
//
// Where each entry lies is first looked up for a window of them, in a loop
// of loads that do not wait for one another, so that the processor has
// many under way at once; their bytes are then asked for some items ahead
// of use.
std::size_t NextChunks(Item* const first, Item* last, std::size_t depth, const ChunkReader& reader) {
    const std::size_t keyLen = reader.KeyLen();
    unsigned char lead[kMostKeyBytes + kChunk] = {};  // the first entry's key from `depth` on
    reader.BytesAt(reader.EntryOf(first->index), depth, keyLen - depth, lead);
    std::size_t at = keyLen;  // every entry read so far agrees with the first on [depth, at)
    constexpr std::size_t kWindow = 256;
    const char* where[kWindow];
    for (Item* from = first; from != last;) {
        const std::size_t n = std::min<std::size_t>(kWindow, static_cast<std::size_t>(last - from));
        for (std::size_t k = 0; k < n; ++k) where[k] = reader.EntryOf(from[k].index);
        for (std::size_t k = 0; k < n; ++k) {
            if (k + kPrefetchAhead < n) FoundList::PrefetchEntry(where[k + kPrefetchAhead]);
            unsigned char bytes[kMostKeyBytes + kChunk];
            const std::size_t upTo = std::min(at + kChunk, keyLen);
            reader.BytesAt(where[k], depth, upTo - depth, bytes);
            std::memset(bytes + (upTo - depth), 0, kChunk);  // past the key, as in every chunk
            const auto differs =
                static_cast<std::size_t>(std::mismatch(bytes, bytes + (at - depth), lead).first - bytes);
            if (differs < at - depth) {
                // The entries before agree with the first up to the old depth:
                // their chunks at the new one are the first's.
                at = depth + differs / kChunk * kChunk;
                for (Item* before = first; before != from + k; ++before)
                    *before = reader.Packed(lead + (at - depth), before->index);
            }
            from[k] = reader.Packed(bytes + (at - depth), from[k].index);
        }
        from += n;
    }
    return at;
}

// Byte b of an item's chunk, 0 the most significant.
unsigned ChunkByte(const Item& item, std::size_t b) {
    return b < 8 ? static_cast<unsigned>(item.hi >> (56 - 8 * b)) & 0xFFu
                 : static_cast<unsigned>(item.lo >> (88 - 8 * b)) & 0xFFu;
}

// Ranges shorter than this go to std::sort: a radix pass's counts would
// cost more than its comparisons.
constexpr std::size_t kRadixFrom = 256;
// The longest range a bucket sort's thread sorts by radix: its scratch is
// a copy of the range, and buckets are many and short unless their keys
// tie, so a longer one is left to std::sort, which needs no room.
constexpr std::size_t kBucketRadixMost = std::size_t{1} << 20;

// Sorts ranges of items, and the runs in them that tie, with scratch room
// kept from one range to the next.
class RangeSort {
public:
    RangeSort(const ChunkReader& reader, std::size_t radixMost) : reader_(reader), radixMost_(radixMost) {}

    // Sorts [first, last), whose keys agree on their first `depth` bytes
    // and carry the twelve after them, and whose items stand in index
    // order (as a list is read, as a bucket is spread, as a stable sort
    // leaves a run that ties).
    void Sort(Item* first, Item* last, std::size_t depth) {
        // A run often ties on its next bytes too (the blanks after a street's
        // name): still in index order, it is sorted already.
        if (!std::is_sorted(first, last, Before)) {
            const auto n = static_cast<std::size_t>(last - first);
            if (n < kRadixFrom || n > radixMost_ || !HasScratch(n))
                std::sort(first, last, Before);
            else
                RadixByChunk(first, last);
        }
        const std::size_t next = depth + kChunk;
        if (next >= reader_.KeyLen()) return;
        for (Item* run = first; run != last;) {
            Item* end = run + 1;
            while (end != last && SameChunk(*end, *run)) ++end;
            if (end - run > 1) {
                const std::size_t at = NextChunks(run, end, next, reader_);
                if (at < reader_.KeyLen()) Sort(run, end, at);
            }
            run = end;
        }
    }

private:
    // By the chunk alone, items whose chunks tie keeping their order (so,
    // from index order, the order of Before): least significant byte
    // first, one pass for each of the twelve bytes that is not the same in
    // every item, so a run that shares most of its bytes (a bucket's
    // entries, a street's houses) costs few passes and no comparisons.
    void RadixByChunk(Item* first, Item* last) {
        const auto n = static_cast<std::size_t>(last - first);
        std::array<std::array<std::uint32_t, 256>, kChunk> counts{};
        for (const Item* it = first; it != last; ++it)
            for (std::size_t b = 0; b < kChunk; ++b) ++counts[b][ChunkByte(*it, b)];
        Item* from = first;
        Item* to = reinterpret_cast<Item*>(scratch_.get());
        for (std::size_t b = kChunk; b-- > 0;) {
            std::array<std::uint32_t, 256>& place = counts[b];
            if (place[ChunkByte(*first, b)] == n) continue;  // every item has this byte
            std::uint32_t at = 0;
            for (std::uint32_t& c : place) at += std::exchange(c, at);
            for (const Item* it = from; it != from + n; ++it) to[place[ChunkByte(*it, b)]++] = *it;
            std::swap(from, to);
        }
        if (from != first) std::memcpy(static_cast<void*>(first), from, n * sizeof(Item));
    }

    // Room for n items of scratch; where the system has none to give, the
    // range is sorted by comparisons, which need none.
    bool HasScratch(std::size_t n) {
        if (n <= scratchItems_) return true;
        scratch_.reset(static_cast<unsigned char*>(std::malloc(n * sizeof(Item))));
        scratchItems_ = scratch_ ? n : 0;
        return scratch_ != nullptr;
    }

    const ChunkReader& reader_;
    std::size_t radixMost_;
    SortRoom scratch_;  // left unset: the radix passes write it before they read it
    std::size_t scratchItems_ = 0;
};

SortRoom TakeRoom(std::size_t items) {
    auto* room = static_cast<unsigned char*>(std::malloc(items * sizeof(Item)));
    if (room == nullptr) throw std::bad_alloc();
    return SortRoom(room);
}

// The sorted items' indices, written from the front over the items they
// come from: index i takes four bytes where item i took sixteen, so each
// write lands on items already read. The room the items took past the
// indices then goes back, where it lies: a smaller block never moves.
SortedOrder OrderInPlace(SortRoom room, std::size_t count) {
    const Item* items = reinterpret_cast<const Item*>(room.get());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = items[i].index;
        std::memcpy(room.get() + i * sizeof index, &index, sizeof index);
    }
    if (auto* cut = static_cast<unsigned char*>(std::realloc(room.get(), count * sizeof(std::uint32_t)))) {
        room.release();
        room.reset(cut);
    }
    return SortedOrder(std::move(room), count);
}

class ParallelSort {
public:
    ParallelSort(const ChunkReader& reader, std::uint32_t count, unsigned threads)
        : reader_(reader), count_(count), threads_(threads) {}

    SortedOrder Run() {
        DrawSplitters();
        CountBuckets();
        PlaceStarts();
        Spread();
        SortBuckets();
        return OrderInPlace(std::move(room_), count_);
    }

private:
    // Splitters at even steps through a sorted sample: entries whose first
    // chunk ties with a splitter share its bucket, so no run of equal chunks
    // is ever split between two.
    void DrawSplitters() {
        const std::size_t wanted = std::min<std::size_t>(kMaxBuckets, kBucketsPerThread * threads_);
        const std::size_t samples = std::min<std::size_t>(count_, wanted * kSamplesPerBucket);
        std::vector<Item> sample(samples);
        std::uint64_t state = 0x9E3779B97F4A7C15u;  // a fixed seed: the same list is spread the same way
        for (auto& item : sample) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            item = reader_.At(static_cast<std::uint32_t>(state % count_), 0);
        }
        std::sort(sample.begin(), sample.end(), ChunkBefore);
        for (std::size_t b = 1; b < wanted; ++b) {
            const Item& s = sample[b * samples / wanted];
            if (splitters_.empty() || ChunkBefore(splitters_.back(), s)) splitters_.push_back(s);
        }
        buckets_ = splitters_.size() + 1;
    }

    // How many splitters are at most the item's chunk: a search whose steps
    // do not depend on the outcome of the comparisons, so none is mispredicted.
    std::uint16_t BucketOf(const Item& item) const {
        const Item* first = splitters_.data();
        std::size_t n = splitters_.size();
        if (n == 0) return 0;
        const Item* base = first;
        while (n > 1) {
            const std::size_t half = n / 2;
            base = ChunkBefore(item, base[half]) ? base : base + half;
            n -= half;
        }
        return static_cast<std::uint16_t>((base - first) + (ChunkBefore(item, *base) ? 0 : 1));
    }

    // Each entry's bucket is found again when it is spread: another array
    // as long as the list would cost more memory than the second search
    // costs time.
    void CountBuckets() {
        counts_.assign(static_cast<std::size_t>(threads_) * buckets_, 0);
        OnThreads(threads_, [&](unsigned t) {
            std::size_t* counts = counts_.data() + static_cast<std::size_t>(t) * buckets_;
            const auto [from, to] = ShareOf(count_, t, threads_);
            for (std::size_t i = from; i < to; ++i) ++counts[BucketOf(reader_.At(static_cast<std::uint32_t>(i), 0))];
        });
    }

    // Each thread's place in each bucket: buckets one after the other, and
    // within a bucket the threads in order, so that the spread keeps the
    // entries of a bucket in index order.
    void PlaceStarts() {
        bucketStart_.assign(buckets_ + 1, 0);
        std::size_t at = 0;
        for (std::size_t b = 0; b < buckets_; ++b) {
            bucketStart_[b] = at;
            for (unsigned t = 0; t < threads_; ++t) {
                std::size_t& count = counts_[static_cast<std::size_t>(t) * buckets_ + b];
                const std::size_t start = at;
                at += count;
                count = start;  // from here on: where thread t's next entry of bucket b goes
            }
        }
        bucketStart_[buckets_] = at;
    }

    void Spread() {
        room_ = TakeRoom(count_);  // left unset: the threads' first writes fault its pages in
        items_ = reinterpret_cast<Item*>(room_.get());
        OnThreads(threads_, [&](unsigned t) {
            std::size_t* next = counts_.data() + static_cast<std::size_t>(t) * buckets_;
            const auto [from, to] = ShareOf(count_, t, threads_);
            for (std::size_t i = from; i < to; ++i) {
                const Item item = reader_.At(static_cast<std::uint32_t>(i), 0);
                items_[next[BucketOf(item)]++] = item;
            }
        });
    }

    // The largest buckets go first, so that no thread is left with a large
    // one while the others have finished.
    void SortBuckets() {
        std::vector<std::uint32_t> bySize(buckets_);
        std::iota(bySize.begin(), bySize.end(), 0u);
        std::sort(bySize.begin(), bySize.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return BucketSize(a) > BucketSize(b); });
        std::atomic<std::size_t> taken{0};
        OnThreads(threads_, [&](unsigned) {
            RangeSort sort(reader_, kBucketRadixMost);
            for (std::size_t k = taken++; k < bySize.size(); k = taken++) {
                const std::uint32_t b = bySize[k];
                sort.Sort(items_ + bucketStart_[b], items_ + bucketStart_[b + 1], 0);
            }
        });
    }

    std::size_t BucketSize(std::uint32_t b) const { return bucketStart_[b + 1] - bucketStart_[b]; }

    const ChunkReader& reader_;
    std::uint32_t count_;
    unsigned threads_;
    std::vector<Item> splitters_;
    std::size_t buckets_ = 1;
    std::vector<std::size_t> counts_;  // by thread, then bucket
    std::vector<std::size_t> bucketStart_;
    SortRoom room_;
    Item* items_ = nullptr;  // in room_
};

}  // namespace

void SortedOrder::Reverse() {
    if (size_ < 2) return;
    for (std::size_t i = 0, j = size_ - 1; i < j; ++i, --j) {
        unsigned char* a = room_.get() + i * sizeof(std::uint32_t);
        unsigned char* b = room_.get() + j * sizeof(std::uint32_t);
        std::swap_ranges(a, a + sizeof(std::uint32_t), b);
    }
}

std::vector<std::uint32_t> SortedOrder::ToVector() const {
    std::vector<std::uint32_t> order(size_);
    if (size_ > 0) std::memcpy(order.data(), room_.get(), size_ * sizeof(std::uint32_t));
    return order;
}

SortedOrder SortByKey(const FoundKey& key, const KeySortOptions& options) {
    const auto count = static_cast<std::uint32_t>(key.list ? key.list->Count() : 0);
    if (count == 0) return {};
    const ChunkReader reader(key, options.descending);
    const unsigned threads = ThreadsToUse(options.threads);
    if (count >= options.parallelFrom && threads > 1) return ParallelSort(reader, count, threads).Run();

    SortRoom room = TakeRoom(count);
    Item* items = reinterpret_cast<Item*>(room.get());
    for (std::uint32_t i = 0; i < count; ++i) items[i] = reader.At(i, 0);
    // One thread sorts the whole list by radix: its scratch, as large as the
    // items, costs 16 bytes an entry while it runs, and halves the time of
    // std::sort, whose comparisons of chunks that share most of their
    // bytes are mispredicted branches.
    RangeSort(reader, count).Sort(items, items + count, 0);
    return OrderInPlace(std::move(room), count);
}

}  // namespace store

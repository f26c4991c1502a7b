// Ordering the found list by phone, by surname or by address, in the
// direction of SortDir.
#include <algorithm>
#include <cstring>

#include "store/base.h"

namespace store {

namespace {

// -1 ascending gives SortDir when a is the smaller key: "a before b".
std::int32_t Directed(int bytewise) {
    if (bytewise < 0) return SortDir;
    if (bytewise > 0) return -SortDir;
    return 0;
}

// The first eight bytes of a key as one number that orders as they do.
std::uint64_t KeyPrefix(const char* key, std::size_t len) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < len ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

// An entry's index with eight bytes of its key, from some depth on; for a
// descending sort the bytes are inverted, so that the smaller number always
// goes first.
struct KeyedIndex {
    std::uint64_t prefix;
    std::uint32_t index;
};

// Below this many entries a run is sorted by whole keys at once.
constexpr std::ptrdiff_t kShortRun = 16;

// Sorts [first, last), whose keys agree on their first `depth` bytes and
// carry the eight after them; ties go one round deeper until the key ends.
template <typename KeyAt, typename Before>
void SortTies(KeyedIndex* first, KeyedIndex* last, std::size_t depth, std::size_t keyLen, const KeyAt& keyAt,
              const Before& before) {
    if (last - first <= kShortRun) {
        std::sort(first, last, before);
        return;
    }
    std::sort(first, last, [](const KeyedIndex& x, const KeyedIndex& y) { return x.prefix < y.prefix; });
    depth += 8;
    if (depth >= keyLen) return;
    for (KeyedIndex* run = first; run != last;) {
        KeyedIndex* end = run + 1;
        while (end != last && end->prefix == run->prefix) ++end;
        if (end - run > 1) {
            for (KeyedIndex* item = run; item != end; ++item) item->prefix = keyAt(item->index, depth);
            SortTies(run, end, depth, keyLen, keyAt, before);
        }
        run = end;
    }
}

}  // namespace

// Keys of one found list all have the same length (entries keep their
// fields whole), so a byte comparison decides; the address key is the
// street, house and flat fields as they lie one after the other.
std::int32_t TBase::CompareTel(const char* a, const char* b) const {
    const std::size_t at = foundShape_.offset[fiTel];
    return Directed(std::memcmp(a + at, b + at, foundShape_.len[fiTel]));
}

std::int32_t TBase::CompareFIO(const char* a, const char* b) const {
    const std::size_t at = foundShape_.offset[fiFIO];
    return Directed(std::memcmp(a + at, b + at, foundShape_.len[fiFIO]));
}

std::int32_t TBase::CompareAdr(const char* a, const char* b) const {
    const std::size_t at = foundShape_.offset[fiUl];
    const std::size_t len = foundShape_.len[fiUl] + foundShape_.len[fiDom] + foundShape_.len[fiKv];
    return Directed(std::memcmp(a + at, b + at, len));
}

void TBase::SortFound(std::uint8_t kind) {
    switch (kind) {
        case skTel:
            SortBy(&TBase::CompareTel, foundShape_.offset[fiTel], foundShape_.len[fiTel]);
            break;
        case skFIO:
            SortBy(&TBase::CompareFIO, foundShape_.offset[fiFIO], foundShape_.len[fiFIO]);
            break;
        case skAdr:
            SortBy(&TBase::CompareAdr, foundShape_.offset[fiUl],
                   foundShape_.len[fiUl] + foundShape_.len[fiDom] + foundShape_.len[fiKv]);
            break;
        default:
            break;
    }
}

// An unstable sort of the entries' indices, eight key bytes at a time:
// each index travels with eight bytes of its key, the indices are sorted by
// them, and only the runs that tie are given their next eight bytes and
// sorted again. An entry is read once per round it ties in, never once per
// comparison; short runs are left to the comparator.
void TBase::SortBy(Comparator compare, std::size_t keyOffset, std::size_t keyLen) {
    const std::size_t count = foundRecNo_.size();
    if (count < 2) return;
    const std::uint64_t direction = SortDir < 0 ? 0 : ~std::uint64_t{0};
    const auto keyAt = [&](std::uint32_t index, std::size_t depth) {
        return direction ^ KeyPrefix(FoundFields(index) + keyOffset + depth, keyLen - depth);
    };
    std::vector<KeyedIndex> items(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = order_.empty() ? static_cast<std::uint32_t>(i) : order_[i];
        items[i] = {keyAt(index, 0), index};
    }
    const auto before = [&](const KeyedIndex& x, const KeyedIndex& y) {
        return (this->*compare)(FoundFields(x.index), FoundFields(y.index)) < 0;
    };
    SortTies(items.data(), items.data() + count, 0, keyLen, keyAt, before);
    order_.resize(count);
    for (std::size_t i = 0; i < count; ++i) order_[i] = items[i].index;
}

}  // namespace store

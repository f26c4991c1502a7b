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

// An unstable sort of the entries' indices. Each index travels with its
// key's first eight bytes, which settle most comparisons without touching
// the entry; the comparator decides the rest.
void TBase::SortBy(Comparator compare, std::size_t keyOffset, std::size_t keyLen) {
    const std::size_t count = foundRecNo_.size();
    if (count < 2) return;
    struct Item {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    std::vector<Item> items(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = order_.empty() ? static_cast<std::uint32_t>(i) : order_[i];
        items[i] = {KeyPrefix(FoundFields(index) + keyOffset, keyLen), index};
    }
    std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
        if (x.prefix != y.prefix) return Directed(x.prefix < y.prefix ? -1 : 1) < 0;
        return (this->*compare)(FoundFields(x.index), FoundFields(y.index)) < 0;
    });
    order_.resize(count);
    for (std::size_t i = 0; i < count; ++i) order_[i] = items[i].index;
}

}  // namespace store

// Ordering the found list by phone, by surname or by address, in the
// direction of SortDir.
#include <algorithm>

#include "store/base.h"
#include "store/internal/base_impl.h"
#include "store/internal/key_sort.h"

namespace store {

// Each order's key is one field, or for the address the street, house and
// flat fields one after the other; keys of one found list all have the
// same length (each field filled with blanks to its length), so their
// bytes compared as unsigned values decide, the shorter of two fields being
// filled with blanks.
void TBase::SortFound(std::uint8_t kind) {
    static constexpr FieldIndex kTel[] = {fiTel}, kFIO[] = {fiFIO}, kAdr[] = {fiUl, fiDom, fiKv};
    switch (kind) {
        case skTel: SortBy(kind, kTel); break;
        case skFIO: SortBy(kind, kFIO); break;
        case skAdr: SortBy(kind, kAdr); break;
        default: break;
    }
}

// The keys are sorted in a compact array of their prefixes, on all cores
// for long lists (internal/key_sort.cpp). Choosing the order just applied, in the
// other direction, turns the list round in place: the keys then stand
// exactly as a new sort would put them, and only entries with equal keys,
// whose order is not defined, stand the other way round.
void TBase::SortBy(std::uint8_t kind, std::span<const FieldIndex> key) {
    const std::size_t count = impl_->found.Count();
    SortedOrder kept = std::move(impl_->keptOrder);
    impl_->keptOrder.clear();
    if (count < 2) return;
    // A narrowed list kept the order a new sort would give it (base_narrow.cpp).
    if (kept.size() == count && impl_->order.empty() && impl_->keptKind == kind && impl_->keptDir == SortDir) {
        impl_->order = std::move(kept);
        impl_->sortedKind = kind;
        impl_->sortedDir = SortDir;
        impl_->orderTurned = false;
        return;
    }
    const bool listAsSorted = impl_->order.size() == count && impl_->sortedKind == kind;
    if (listAsSorted && impl_->sortedDir == SortDir) return;
    if (listAsSorted) {
        impl_->order.Reverse();
        impl_->orderTurned = !impl_->orderTurned;
    } else {
        FoundKey sortKey;
        sortKey.list = &impl_->found;
        for (const FieldIndex field : key) sortKey.fields[sortKey.parts++] = static_cast<std::uint8_t>(field);
        KeySortOptions options;
        options.descending = SortDir > 0;
        impl_->order.clear();  // the new order does not depend on it: give its room back first
        impl_->order = SortByKey(sortKey, options);
        impl_->orderTurned = false;
    }
    impl_->sortedKind = kind;
    impl_->sortedDir = SortDir;
}

}  // namespace store

// TBase's found list and sort state, kept out of base.h so that a change in
// the found list or the sort rebuilds the store and not every file that
// includes the store's face.
#pragma once

#include <cstdint>
#include <string>

#include "store/base.h"
#include "store/fields.h"
#include "store/internal/found_list.h"
#include "store/internal/key_sort.h"

namespace store {

// Where the five fields lie in a record image (and in a found entry, which
// keeps the five fields as they stand at the image's start).
struct TBase::RecordShape {
    FoundList::FieldLens len{};     // by FieldIndex
    FoundList::FieldLens offset{};  // by FieldIndex; Tel is at 0, FIO after it
    std::uint16_t fieldsLen = 0;    // the five together
    static RecordShape Of(const FieldLayoutEntries& layout);
    void ToRec(const char* fields, TBaseRec& rec) const;
};

struct TBase::Impl {
    RecordShape shape;

    // The found list, as the table was when it was filled (it outlives
    // closing the table); order is the sorted order, empty while the list
    // is in file order. Emptied, each keeps its room for the next search.
    bool foundMade = false;
    FoundList found;
    SortedOrder order;
    // The order `order` was last given, so that the same order in the other
    // direction turns the list round instead of sorting it anew.
    std::uint8_t sortedKind = 0;
    std::int32_t sortedDir = 0;
    bool orderTurned = false;  // order was turned round, its equal keys too
    // A narrowed list stands in file order, as a search leaves it, and
    // keeps the order it had until SortFound asks for that same order.
    SortedOrder keptOrder;
    std::uint8_t keptKind = 0;
    std::int32_t keptDir = 0;
};

}  // namespace store

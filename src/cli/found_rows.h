// The found entries written out as text rows, in their order, in large
// blocks straight from the found list; a long list is formatted on several
// threads, a block of rows each, and the blocks written in turn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/row_block.h"
#include "store/base.h"

namespace cli {

// Appends the row of one found entry (its five fields in code page 866, by
// store::FieldIndex, as GetFoundFields gives them: without the blanks that
// end them; and its record number) to `rows`. Called on several
// threads at once: it must keep no state of its own.
using FoundRowFormat = std::function<void(const std::array<std::string_view, store::kFieldCount>& fields,
                                          std::int32_t recNo, RowBlock& rows)>;

// Entries 1..count of the table's found list.
void WriteFoundRows(const store::TBase& table, std::int32_t count, std::ostream& out, const FoundRowFormat& format);

// The records a search finds, in file order, as the rows the same search's
// found list would give, without making the list: the memory of a few
// blocks of rows for any size of table. `head` goes out first, once the
// search has begun: a search refused at its start writes nothing.
void WriteMatchingRows(store::TBase& table, const store::TBaseRec& criteria, bool telPattern, std::ostream& out,
                       const FoundRowFormat& format, std::string_view head = {});

}  // namespace cli

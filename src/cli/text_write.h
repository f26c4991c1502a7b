// Writing rows of a text table, cell by cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/row_block.h"
#include "cli/store_utf8.h"
#include "cli/text_format.h"

namespace cli {

// Appends a value as one cell, after a separator unless it is the row's
// first; a CSV value is quoted when it must be.
void AppendCell(std::string& line, std::string_view value, TextFormat format, bool first);
void EndRow(std::string& line, TextFormat format);

// The rows of an export, written straight from the store: each of the
// five values (code page 866, by store::FieldIndex, without the blanks that
// end them) in UTF-8 in the file's order, with blanks after it up to its
// field's width unless trimmed, then the record number. Rows of an export
// are most of its time: one row is one pass over its bytes.
class StoreRows {
public:
    using Widths = std::array<std::uint16_t, store::kFieldCount>;
    StoreRows(TextFormat format, const Widths& widths, bool trim);
    void Append(const std::array<std::string_view, store::kFieldCount>& fields, std::int32_t recNo,
                RowBlock& rows) const;

private:
    char* PutCell(char* at, std::string_view dos, std::size_t width) const;

    const TextFormatRules& rules_;
    const Utf8OfStoreBytes& utf8_;
    const std::array<bool, 256>& quoted_;  // by byte: a value holding it is quoted
    Widths widths_{};                      // all 0 when trimmed
    std::string_view lineEnd_;
};

// TSV has no quoting: a value with a tab or a line break cannot be written.
bool TsvCanHold(std::string_view value);

}  // namespace cli

// The two text table formats of export and import: CSV (RFC 4180: commas,
// double quotes around a value that holds a comma, a quote or a line break,
// lines ending in CR LF) and TSV (tabs, no quoting, lines ending in LF).
// Both are UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "store/fields.h"

namespace cli {

enum class TextFormat { Csv, Tsv };

inline std::optional<TextFormat> TextFormatNamed(const std::string& name) {
    if (name == "csv") return TextFormat::Csv;
    if (name == "tsv") return TextFormat::Tsv;
    return std::nullopt;
}

// The columns of the header line: the fields in the file's order, named as
// the window heads its grid, and the record number's column after them.
inline constexpr std::size_t kRecNoColumn = store::kFieldCount;
inline constexpr std::size_t kColumnCount = kRecNoColumn + 1;
inline const char* ColumnName(std::size_t column) {
    return column < store::kFieldCount ? store::kColumnCaptions[column] : "Запись";
}

}  // namespace cli

// The two text table formats of export and import: CSV (RFC 4180: commas,
// double quotes around a value that holds a comma, a quote or a line break,
// lines ending in CR LF) and TSV (tabs, no quoting, lines ending in LF).
// Both are UTF-8.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>

#include "store/fields.h"

namespace cli {

// What sets one format apart from another; a new format is one more entry.
struct TextFormatRules {
    const char* name;  // as --format takes it
    char separator;
    // Quoting as RFC 4180 has it: a value that holds the separator, a quote
    // or a line break stands in double quotes, a quote in it written twice.
    // A format without it cannot carry such a value at all.
    bool quoting;
    const char* lineEnd;
};

// By TextFormat.
enum class TextFormat { Csv, Tsv };
inline constexpr TextFormatRules kTextFormats[] = {{"csv", ',', true, "\r\n"}, {"tsv", '\t', false, "\n"}};

inline const TextFormatRules& RulesOf(TextFormat format) { return kTextFormats[static_cast<std::size_t>(format)]; }

inline std::optional<TextFormat> TextFormatNamed(const std::string& name) {
    for (std::size_t f = 0; f < std::size(kTextFormats); ++f)
        if (name == kTextFormats[f].name) return static_cast<TextFormat>(f);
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

// The two text table formats of export and import: CSV (RFC 4180: commas,
// double quotes around a value that holds a comma, a quote or a line break,
// lines ending in CR LF) and TSV (tabs, no quoting, lines ending in LF).
// Both are UTF-8.
#pragma once

#include <optional>
#include <string>

namespace cli {

enum class TextFormat { Csv, Tsv };

inline std::optional<TextFormat> TextFormatNamed(const std::string& name) {
    if (name == "csv") return TextFormat::Csv;
    if (name == "tsv") return TextFormat::Tsv;
    return std::nullopt;
}

// The column names of the header line, as the window heads its grid, and
// the record number's column after them.
inline constexpr const char* kColumnNames[6] = {"Телефон", "Фамилия", "Улица", "Дом", "Кв", "Запись"};

}  // namespace cli
